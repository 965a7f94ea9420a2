#include "ui/dialogs/FrmOCRCfg.h"

#include "core/settings/IniEntryCheck.h"
#include "core/settings/Settings.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "core/texts/Texts.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"
#include "ui/common/cCommonDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <unistd.h>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

QPushButton* NewButton(const char* base, int index, int textId) {
    auto* button = new QPushButton(WindowLook::Text(textId));
    button->setObjectName(ArrayName(base, index));
    return button;
}

SafeTextEdit* NewEditBox(const char* name) {
    auto* box = new SafeTextEdit;
    box->setObjectName(QLatin1String(name));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

// The text after the last "/".
QString FileNameOf(const std::u16string& path) {
    return QtText::ToQ(path.substr(path.rfind(u'/') + 1));
}

bool Exists(const std::u16string& path) {
    return ::access(mPath::ToNative(path).c_str(), F_OK) == 0;
}

std::vector<std::u16string> LinesOf(const SafeTextEdit* box) {
    std::vector<std::u16string> lines;
    const std::u16string text = QtText::TextOf(box);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::u16string JoinedLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    return text;
}

std::u16string WithoutLastBreak(std::u16string text) {
    if (text.ends_with(u"\r\n"))
        text.resize(text.size() - 2);
    return text;
}

// Where a data file is written: the user's folder when the program's is closed to us.
std::u16string WritablePath(const std::u16string& path) {
    const std::u16string program = mPath::AppFolder();
    const bool writable = ::access(mPath::ToNative(program).c_str(), W_OK) == 0;
    return EditableDataPath(path, program, writable, writable ? u"" : UserConfigFolder());
}

} // namespace

FrmOCRCfg::FrmOCRCfg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmOCRCfg"));
    setWindowTitle(WindowLook::Text(630));
    CreateControls();
    ConnectHandlers();
    WindowLook::ApplyFont(this);
    LoadSettings();
}

void FrmOCRCfg::CreateControls() {
    auto* left = new QVBoxLayout;
    Frame[0] = new RFrame(ArrayName("RFrame", 0));
    Frame[0]->Caption(WindowLook::Text(632));
    auto* options = new QVBoxLayout(Frame[0]);
    for (int i = 0; i < 3; ++i) {
        Opt1[i] = new QRadioButton(WindowLook::Text(633 + i));
        Opt1[i]->setObjectName(ArrayName("Opt1", i));
        options->addWidget(Opt1[i]);
    }
    left->addWidget(Frame[0]);
    left->addWidget(CreateStringsFrame(), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(CreateFilesFrame());
    right->addWidget(CreateDictionaryFrame(), 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    Cmd[0] = NewButton("Cmd", 0, 80);
    Cmd[1] = NewButton("Cmd", 1, 81);
    Cmd[0]->setDefault(true);
    for (QPushButton* button : Cmd)
        button->setMinimumWidth(Px(1455));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    WindowLook::EndWithButtons(layout, {Cmd[0], Cmd[1]});
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* FrmOCRCfg::CreateStringsFrame() {
    Frame[1] = new RFrame(ArrayName("RFrame", 1));
    Frame[1]->Caption(WindowLook::Text(636));
    Lbl[0] = new QLabel(WindowLook::Text(637));
    Lbl[0]->setWordWrap(true);
    txtCustomStrs = NewEditBox("txtCustomStrs");
    txtCustomStrs->setFixedWidth(Px(4215));
    txtCustomStrs->setFixedHeight(Px(1695));
    auto* layout = new QVBoxLayout(Frame[1]);
    layout->addWidget(Lbl[0]);
    layout->addWidget(txtCustomStrs, 1);
    for (int i = 0; i < 3; ++i) {
        CmdFrame1[i] = NewButton("CmdFrame1", i, 638 + i);
        CmdFrame1[i]->setMinimumWidth(Px(2415));
        layout->addWidget(CmdFrame1[i], 0, Qt::AlignRight);
    }
    return Frame[1];
}

QWidget* FrmOCRCfg::CreateFilesFrame() {
    Frame[2] = new RFrame(ArrayName("RFrame", 2));
    Frame[2]->Caption(WindowLook::Text(641));
    auto* layout = new QGridLayout(Frame[2]);
    for (int i = 0; i < 2; ++i) {
        Lbl[1 + i] = new QLabel;
        Lbl[1 + i]->setMinimumWidth(Px(3735));
        CmdFrame2[i] = NewButton("CmdFrame2", i, 643 + 2 * i);
        CmdFrame2[i]->setMinimumWidth(Px(1455));
        layout->addWidget(Lbl[1 + i], 2 * i, 0, 1, 2);
        layout->addWidget(CmdFrame2[i], 2 * i + 1, 1);
    }
    return Frame[2];
}

QWidget* FrmOCRCfg::CreateDictionaryFrame() {
    Frame[3] = new RFrame(ArrayName("RFrame", 3));
    Frame[3]->Caption(WindowLook::Text(646));
    Lbl[3] = new QLabel(WindowLook::Text(647));
    Lbl[4] = new QLabel(WindowLook::Text(648));
    ListChars = new QListWidget;
    ListChars->setObjectName(QStringLiteral("ListChars"));
    // The design's sizes: a list box and an edit box would ask for more.
    ListChars->setFixedWidth(Px(1815));
    ListChars->setFixedHeight(Px(2220));
    txtAfterStrs = NewEditBox("txtAfterStrs");
    txtAfterStrs->setFixedHeight(Px(2220));
    txtAfterStrs->setFixedWidth(Px(2200));
    auto* layout = new QGridLayout(Frame[3]);
    layout->addWidget(Lbl[3], 0, 0);
    layout->addWidget(Lbl[4], 0, 1);
    layout->addWidget(ListChars, 1, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(txtAfterStrs, 1, 1);
    for (int i = 0; i < 2; ++i) {
        CmdFrame3[i] = NewButton("CmdFrame3", i, 649 + i);
        layout->addWidget(CmdFrame3[i], 2 + i, 1);
    }
    for (int i = 0; i < 5; ++i)
        Lbl[i]->setObjectName(ArrayName("Lbl", i));
    return Frame[3];
}

void FrmOCRCfg::ConnectHandlers() {
    for (QRadioButton* option : Opt1)
        connect(option, &QRadioButton::toggled, this, &FrmOCRCfg::OptionClick);
    connect(CmdFrame1[0], &QPushButton::clicked, this, &FrmOCRCfg::ImportClick);
    connect(CmdFrame1[1], &QPushButton::clicked, this, &FrmOCRCfg::ExportClick);
    connect(CmdFrame1[2], &QPushButton::clicked, txtCustomStrs, &QPlainTextEdit::clear);
    connect(CmdFrame2[0], &QPushButton::clicked, this, &FrmOCRCfg::ChooseDictionaryClick);
    connect(CmdFrame2[1], &QPushButton::clicked, this, &FrmOCRCfg::ChooseCustomStringsClick);
    connect(ListChars, &QListWidget::currentRowChanged, this, &FrmOCRCfg::ListClick);
    connect(CmdFrame3[0], &QPushButton::clicked, this, &FrmOCRCfg::AddEntryClick);
    connect(CmdFrame3[1], &QPushButton::clicked, this, &FrmOCRCfg::DeleteEntryClick);
    connect(Cmd[0], &QPushButton::clicked, this, &FrmOCRCfg::OkClick);
    connect(Cmd[1], &QPushButton::clicked, this, &QDialog::reject);
}

void FrmOCRCfg::LoadSettings() {
    const long type = ReadSettingNumber(Keys::OCRConvertDataType);
    Opt1[type == 2 ? 1 : type == 3 ? 2 : 0]->setChecked(true);
    OptionClick();
    LoadDictionary(ConfiguredDataPath(Keys::CustomCharDicFileDialog));
    customStringsPath_ = ConfiguredDataPath(Keys::CustomStrDataFileDialog);
    LoadCustomStrings();
    // A file the settings name that is gone (or was named on another system)
    // is not made anew on OK: an empty one would hide the loss for good.
    if (ConfiguredDataFileMissing(Keys::CustomCharDicFileDialog)) {
        dictionaryUnreadable_ = true;
        Frame[3]->setEnabled(false);
        Warn(WindowLook::Text(1213).arg(QtText::ToQ(dictionaryPath_)));
    }
    if (ConfiguredDataFileMissing(Keys::CustomStrDataFileDialog)) {
        customStringsUnreadable_ = true;
        Warn(WindowLook::Text(1214).arg(QtText::ToQ(customStringsPath_)));
    }
}

void FrmOCRCfg::OptionClick() {
    const bool strings = !Opt1[0]->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(Lbl[0]), static_cast<QWidget*>(txtCustomStrs),
          static_cast<QWidget*>(CmdFrame1[0]), static_cast<QWidget*>(CmdFrame1[1]),
          static_cast<QWidget*>(CmdFrame1[2])})
        control->setEnabled(strings);
}

void FrmOCRCfg::LoadDictionary(const std::u16string& path) {
    dictionaryPath_ = path;
    Lbl[1]->setText(WindowLook::Text(642) + FileNameOf(path));
    try {
        copy_ = OcrDictionaryCopy::Load(path);
        dictionaryUnreadable_ = false;
    } catch (const FileError& error) {
        // Taking it for an empty dictionary would write an empty one over it.
        copy_ = OcrDictionaryCopy();
        dictionaryUnreadable_ = true;
        Warn(QString::fromUtf8(error.what()));
    }
    Frame[3]->setEnabled(!dictionaryUnreadable_);
    FillEntryList();
}

void FrmOCRCfg::LoadCustomStrings() {
    Lbl[2]->setText(WindowLook::Text(644) + FileNameOf(customStringsPath_));
    txtCustomStrs->clear();
    customStringsUnreadable_ = false;
    if (!Exists(customStringsPath_))
        return;
    try {
        QtText::SetText(txtCustomStrs, CustomStringLines(ReadTextFile(customStringsPath_)));
    } catch (const FileError& error) {
        customStringsUnreadable_ = true;
        Warn(QString::fromUtf8(error.what()));
    }
}

void FrmOCRCfg::FillEntryList() {
    const QSignalBlocker quiet(ListChars);
    ListChars->clear();
    txtAfterStrs->clear();
    remembered_.clear();
    for (const std::u16string& entry : copy_.Entries())
        ListChars->addItem(QtText::ToQ(entry));
    ListChars->setCurrentRow(-1);
    // Lines typed with no entry chosen would belong to none.
    txtAfterStrs->setEnabled(false);
}

void FrmOCRCfg::StoreRemembered() {
    if (!remembered_.empty())
        copy_.StoreLookAlikes(remembered_, LinesOf(txtAfterStrs));
}

void FrmOCRCfg::ListClick() {
    const int row = ListChars->currentRow();
    if (row < 0)
        return;
    StoreRemembered();
    remembered_ = QtText::FromQ(ListChars->item(row)->text());
    QtText::SetText(txtAfterStrs, JoinedLines(copy_.LookAlikes(remembered_)));
    txtAfterStrs->setEnabled(true);
}

void FrmOCRCfg::AddEntryClick() {
    const std::u16string entry =
        QtText::FromQ(MsgBox::InputBox(this, WindowLook::Text(1210), WindowLook::Text(630)));
    if (entry.empty())
        return;
    // A name the dictionary file could not give back would break the entry list.
    const IniEntryFault fault = CheckIniEntryName(entry, u"Strings", copy_.Entries());
    if (fault != IniEntryFault::None) {
        Warn(WindowLook::Text(IniEntryFaultTextId(fault)));
        return;
    }
    StoreRemembered();
    remembered_.clear();
    copy_.AddEntry(entry);
    ListChars->addItem(QtText::ToQ(entry));
    ListChars->setCurrentRow(ListChars->count() - 1);
}

void FrmOCRCfg::DeleteEntryClick() {
    const int row = ListChars->currentRow();
    if (row < 0)
        return;
    StoreRemembered();
    const std::u16string entry = QtText::FromQ(ListChars->item(row)->text());
    copy_.DeleteEntry(entry);
    remembered_.clear();
    {
        const QSignalBlocker quiet(ListChars);
        delete ListChars->takeItem(row);
        ListChars->setCurrentRow(-1);
    }
    txtAfterStrs->clear();
    txtAfterStrs->setEnabled(false);
    if (row > 0)
        ListChars->setCurrentRow(row - 1);
}

std::u16string FrmOCRCfg::AskFile(bool save, bool dataFiles, bool anyFile) {
    cCommonDlg dialog;
    dialog.Form(this);
    dialog.Filter(GetText(dataFiles ? 1211 : 103));
    dialog.MaxFileSize(4097);
    dialog.AnyFile(anyFile);
    save ? dialog.ShowSave() : dialog.ShowOpen();
    return dialog.Filename();
}

void FrmOCRCfg::ImportClick() {
    const std::u16string path = AskFile(false, false, false);
    if (path.empty())
        return;
    try {
        const std::u16string imported = ReadTextFile(path);
        std::u16string text = QtText::TextOf(txtCustomStrs);
        // The first imported line starts a line of its own.
        if (!text.empty() && !text.ends_with(u"\r\n"))
            text += u"\r\n";
        if (!imported.empty())
            text += imported + u"\r\n";
        QtText::SetText(txtCustomStrs, text);
    } catch (const FileError& error) {
        Warn(QString::fromUtf8(error.what()));
    }
}

void FrmOCRCfg::ExportClick() {
    const std::u16string path = AskFile(true, false, false);
    if (path.empty())
        return;
    try {
        WriteTextFile(path, WithoutLastBreak(QtText::TextOf(txtCustomStrs)));
    } catch (const FileError& error) {
        Warn(QString::fromUtf8(error.what()));
    }
}

void FrmOCRCfg::ChooseDictionaryClick() {
    const std::u16string path = AskFile(false, true, true);
    if (path.empty())
        return;
    if (Exists(path)) {
        LoadDictionary(path);
        return;
    }
    // A new file: the entries so far go into it on OK.
    dictionaryPath_ = path;
    Lbl[1]->setText(WindowLook::Text(642) + FileNameOf(path));
    dictionaryUnreadable_ = false;
    Frame[3]->setEnabled(true);
    FillEntryList();
}

void FrmOCRCfg::ChooseCustomStringsClick() {
    const std::u16string path = AskFile(false, true, true);
    if (path.empty())
        return;
    customStringsPath_ = path;
    LoadCustomStrings();
}

void FrmOCRCfg::OkClick() {
    StoreRemembered();
    const std::u16string dictionary = WritablePath(dictionaryPath_);
    const std::u16string strings = WritablePath(customStringsPath_);
    // The files first, each replaced whole: a failure leaves the settings
    // and the edits as they were, and the dialog open.
    try {
        if (!dictionaryUnreadable_)
            ReplaceFileContents(dictionary, copy_.Bytes());
        if (!customStringsUnreadable_)
            WriteTextFile(strings, WithoutLastBreak(QtText::TextOf(txtCustomStrs)));
    } catch (const FileError& error) {
        Warn(QString::fromUtf8(error.what()));
        return;
    }
    const int type = Opt1[1]->isChecked() ? 2 : Opt1[2]->isChecked() ? 3 : 1;
    const std::u16string program = mPath::AppFolder();
    const bool stored =
        WriteSetting(Keys::OCRConvertDataType, Utf::FromUtf8(std::to_string(type))) &&
        WriteSetting(Keys::CustomCharDicFileDialog, StoredDataPath(dictionary, program)) &&
        WriteSetting(Keys::CustomStrDataFileDialog, StoredDataPath(strings, program));
    if (!stored) {
        Warn(WindowLook::Text(1212).arg(QtText::ToQ(AppSettings().INIFilename())));
        return;
    }
    accept();
}

void FrmOCRCfg::Warn(const QString& text) {
    MsgBox::Show(this, text, QMessageBox::Warning, QMessageBox::Ok, WindowLook::Text(630));
}
