#include "ui/common/cCommonDlg.h"

#include "ui/common/Presets.h"
#include "ui/common/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The error the dialog reports when the chosen path does not fit the buffer.
constexpr int32_t BufferTooSmall = 0x3003;

} // namespace

cCommonDlg::cCommonDlg() : initDir_(QtText::FromQ(QDir::currentPath())) {}

QStringList cCommonDlg::QtFilters(const std::u16string& filter) {
    QStringList parts = QtText::ToQ(filter).split(QChar(u'|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QChar(u';'), QChar(u' '));
        filters << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QChar(u')');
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
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (filterIndex_ > 0 && filterIndex_ <= filters.size())
        dialog.selectNameFilter(filters[filterIndex_ - 1]);
    if (!defaultExt_.empty())
        dialog.setDefaultSuffix(QtText::ToQ(defaultExt_));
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
}

void cCommonDlg::Cancel() {
    if (!cancelError_)
        return;
    filename_.clear();
    cancelButton_ = true;
}
