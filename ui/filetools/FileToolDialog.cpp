#include "ui/filetools/FileToolDialog.h"

#include "core/text/FileError.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"
#include "ui/common/cCommonDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

// Where each text stands in a tool's block of texts.
enum TextOffset {
    Caption = 0,
    SourceLabel = 1,
    SourcePicker = 2,
    DestinationLabel = 3,
    DestinationPicker = 4,
    Overwrite = 5,
    SourceTitle = 6,
    DestinationTitle = 7,
    Start = 8,
    Close = 9,
    Ocr = 12,
};

Qt::WindowFlags FlagsOf(bool ownWindow) {
    const Qt::WindowFlags fixed = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    return ownWindow ? Qt::Window | Qt::WindowMinimizeButtonHint | fixed : Qt::Dialog | fixed;
}

// Holds the Start button disabled and shows the busy cursor while a run goes on.
class RunGuard {
public:
    explicit RunGuard(QPushButton* start) : start_(start) {
        start_->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunGuard() { QApplication::restoreOverrideCursor(); }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    QPushButton* start_;
};

} // namespace

FileToolDialog::FileToolDialog(QWidget* owner, FileTool tool)
    : QDialog(owner, FlagsOf(tool.ownWindow)), txtOrgFile(new FileDropEdit),
      txtNewFile(new FileDropEdit), tool_(std::move(tool)) {
    setWindowTitle(Text(Caption));
    txtOrgFile->setObjectName(QStringLiteral("txtOrgFile"));
    txtNewFile->setObjectName(QStringLiteral("txtNewFile"));
    const int captions[] = {SourcePicker, DestinationPicker, Start, Close};
    for (int i = 0; i < 4; ++i) {
        Cmd[i] = new QPushButton(Text(captions[i]));
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
        Cmd[i]->setMinimumWidth(Px(i < 2 ? 1575 : 1335));
    }
    for (int i = 0; i < 2; ++i) {
        Lbl[i] = new QLabel(Text(i == 0 ? SourceLabel : DestinationLabel));
        Lbl[i]->setObjectName(ArrayName("Lbl", i));
        Chk[i] = new QCheckBox(Text(i == 0 ? Overwrite : Ocr));
        Chk[i]->setObjectName(ArrayName("Chk", i));
    }
    Lbl[0]->setBuddy(txtOrgFile);
    Lbl[1]->setBuddy(txtNewFile);
    txtOrgFile->setMinimumWidth(Px(3855));

    auto* files = new QGridLayout;
    files->addWidget(Lbl[0], 0, 0, 1, 2);
    files->addWidget(txtOrgFile, 1, 0);
    files->addWidget(Cmd[0], 1, 1);
    files->addWidget(Lbl[1], 2, 0, 1, 2);
    files->addWidget(txtNewFile, 3, 0);
    files->addWidget(Cmd[1], 3, 1);
    LblProgress = new QLabel;
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(Chk[0]);
    layout->addWidget(Chk[1]);
    layout->addStretch();
    WindowLook::EndWithButtons(layout, {Cmd[2], Cmd[3]}, LblProgress);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(Px(6015), Px(3345));

    Cmd[2]->setDefault(true);
    connect(txtOrgFile, &QLineEdit::textChanged, this, &FileToolDialog::UpdateStart);
    connect(txtNewFile, &QLineEdit::textChanged, this, &FileToolDialog::UpdateStart);
    connect(Chk[0], &QCheckBox::clicked, this, &FileToolDialog::OverwriteClick);
    connect(Cmd[0], &QPushButton::clicked, this,
            [this] { BrowseClick(txtOrgFile, SourceTitle, false); });
    connect(Cmd[1], &QPushButton::clicked, this,
            [this] { BrowseClick(txtNewFile, DestinationTitle, true); });
    connect(Cmd[2], &QPushButton::clicked, this, &FileToolDialog::StartClick);
    connect(Cmd[3], &QPushButton::clicked, this, &QDialog::reject);
    WindowLook::ApplyFont(this);
    UpdateStart();
}

QString FileToolDialog::Text(int offset) const {
    return WindowLook::Text(tool_.textId + offset);
}

void FileToolDialog::UpdateStart() {
    Cmd[2]->setEnabled(!txtOrgFile->text().isEmpty() &&
                       (!txtNewFile->text().isEmpty() || Chk[0]->isChecked()));
}

void FileToolDialog::OverwriteClick() {
    // The destination keeps its text while greyed: unchecking brings it back.
    const bool overwrite = Chk[0]->isChecked();
    txtNewFile->setEnabled(!overwrite);
    Cmd[1]->setEnabled(!overwrite);
    UpdateStart();
}

void FileToolDialog::BrowseClick(FileDropEdit* box, int title, bool save) {
    cCommonDlg dialog;
    dialog.Form(this);
    dialog.DialogTitle(QtText::FromQ(Text(title)));
    dialog.Filter(QtText::FromQ(WindowLook::Text(70)));
    dialog.MaxFileSize(FileDropEdit::MaxPath + 1);
    save ? dialog.ShowSave() : dialog.ShowOpen();
    if (!dialog.Filename().empty())
        box->setText(QtText::ToQ(dialog.Filename()));
}

void FileToolDialog::StartClick() {
    const std::u16string source = QtText::FromQ(txtOrgFile->text());
    const std::u16string destination =
        Chk[0]->isChecked() ? source : QtText::FromQ(txtNewFile->text());
    const QString title = Text(Caption);
    std::vector<std::u16string> left;
    try {
        const RunGuard guard(Cmd[2]);
        shownPercent_ = -1;
        tool_.run(source, destination, Chk[1]->isChecked(),
                  [this](std::size_t done, std::size_t total) { ShowProgress(done, total); });
        if (tool_.leftPlain)
            left = tool_.leftPlain(source, destination);
    } catch (const FileError& error) {
        LblProgress->clear();
        UpdateStart();
        MsgBox::Show(this, QString::fromUtf8(error.what()), QMessageBox::Warning, QMessageBox::Ok,
                     title);
        return;
    }
    LblProgress->clear();
    UpdateStart();
    if (!left.empty()) {
        QString message = QtText::ToQ(source) +
                          QtText::ToEdit(QtText::FromQ(WindowLook::Text(tool_.leftPlainText)));
        for (const std::u16string& address : left)
            message += QStringLiteral("\n  ") + QtText::ToQ(address);
        MsgBox::Show(this, message, QMessageBox::Warning, QMessageBox::Ok, title);
        return;
    }
    MsgBox::Show(this, tool_.completion(source), QMessageBox::Information, QMessageBox::Ok, title);
}

void FileToolDialog::ShowProgress(std::size_t done, std::size_t total) {
    const int percent = total == 0 ? 0 : int(std::min<std::size_t>(done, total) * 100 / total);
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    // Painted at once: no events are processed during a run, so no click or
    // close can come in the middle of it.
    LblProgress->setText(QStringLiteral("%1%").arg(percent));
    LblProgress->repaint();
}
