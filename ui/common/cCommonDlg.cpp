#include "ui/common/cCommonDlg.h"

#include "ui/common/Presets.h"
#include "ui/common/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

namespace {

// The error the dialog reports when the chosen path does not fit the buffer.
constexpr int32_t BufferTooSmall = 0x3003;

// The folder of the last file chosen in any dialog: the next one opens there.
QString lastFolder;

// Room for the file list's columns, as far as the screen allows.
void MakeRoom(QFileDialog& dialog) {
    QSize size = dialog.sizeHint().expandedTo(QSize(760, 460));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    for (QTreeView* list : dialog.findChildren<QTreeView*>()) {
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

} // namespace

cCommonDlg::cCommonDlg()
    : initDir_(QtText::FromQ(lastFolder.isEmpty() ? QDir::currentPath() : lastFolder)) {}

QString cCommonDlg::SuffixOf(const QString& qtFilter) {
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\*\\.([^ *?;()]+)[ )]"));
    const QRegularExpressionMatch match = firstPattern.match(qtFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList cCommonDlg::QtFilters(const std::u16string& filter) {
    QStringList parts = QtText::ToQ(filter).split(QChar(u'|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = parts[i + 1].trimmed();
        // A description that already shows its patterns shows them once.
        const QString shown = QChar(u'(') + patterns + QChar(u')');
        if (description.endsWith(shown))
            description.chop(shown.size());
        else
            description += QChar(u' ');
        filters << description + QChar(u'(') + QString(patterns).replace(QChar(u';'), QChar(u' ')) +
                       QChar(u')');
    }
    return filters;
}

void cCommonDlg::ShowOpen() {
    Show(false);
}
void cCommonDlg::ShowSave() {
    Show(true);
}

void cCommonDlg::Show(bool save) {
    cancelButton_ = false;
    errNumber_ = 0;
    const QString title = QtText::ToQ(title_);
    const QStringList filters = QtFilters(filter_);
    Presets::Note({Presets::Asked::Kind::File, {}, title, QMessageBox::NoIcon, {}, filters});
    if (auto preset = Presets::NextFile()) {
        preset->empty() ? Cancel() : Accept(QtText::ToQ(*preset));
        return;
    }
    if (Presets::Unattended()) {
        Cancel();
        return;
    }
    QFileDialog dialog(form_, title, QtText::ToQ(initDir_));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || anyFile_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (filterIndex_ > 0 && filterIndex_ <= filters.size())
        dialog.selectNameFilter(filters[filterIndex_ - 1]);
    if (!defaultExt_.empty()) {
        dialog.setDefaultSuffix(QtText::ToQ(defaultExt_));
    } else if (save) {
        // A name typed without an extension gets the one of the chosen filter.
        dialog.setDefaultSuffix(SuffixOf(dialog.selectedNameFilter()));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    }
    MakeRoom(dialog);
    if (!filename_.empty())
        dialog.selectFile(QtText::ToQ(filename_));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Accept(dialog.selectedFiles().first());
    else
        Cancel();
}

void cCommonDlg::Accept(const QString& path) {
    // A path that does not fit is refused whole rather than returned cut.
    if (path.size() > maxFileSize_ - 1) {
        errNumber_ = BufferTooSmall;
        return;
    }
    filename_ = QtText::FromQ(path);
    fileTitle_ = QtText::FromQ(QFileInfo(path).fileName());
    lastFolder = QFileInfo(path).absolutePath();
}

void cCommonDlg::Cancel() {
    if (!cancelError_)
        return;
    filename_.clear();
    cancelButton_ = true;
}
