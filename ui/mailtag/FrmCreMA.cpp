#include "ui/mailtag/FrmCreMA.h"

#include "core/batch/MailAddressFile.h"
#include "core/desktop/Desktop.h"
#include "core/ocr/cSearchMA.h"
#include "core/settings/Settings.h"
#include "core/startup/MailTagBuilder.h"
#include "core/startup/cExecute.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "core/texts/Texts.h"
#include "ui/common/BrowseForFolders.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OutputFormList.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

QString Caption() {
    return WindowLook::Text(1000);
}

constexpr int ClientWidth = Px(5535);
constexpr int ClientHeight = Px(3705);

enum Page { Welcome, Method, Address, Format, Style, Text, Ready, Working, Done };

// The text of each format's name; its explanation (lines joined with CR LF)
// is the text after it. The list holds the formats in the order of the
// main window's output type list.
int FormatText(int format) {
    return format <= 4 ? 1001 + 2 * format : 1059 + 2 * (format - 6);
}

// A multi-line edit box with both scroll bars.
SafeTextEdit* NewEditBox(const QString& name) {
    auto* box = new SafeTextEdit;
    box->setObjectName(name);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

QLineEdit* NewLineBox(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    return box;
}

QLabel* NewLabel(const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

FrmCreMA::FrmCreMA(QWidget* owner) : Wizard(owner, Caption(), ClientWidth, ClientHeight) {
    setObjectName(QStringLiteral("FrmCreMA"));
    CreatePages();
    WindowLook::ApplyFont(this);
    ShowPage(Welcome);
    Opt03[0]->setChecked(true);
    Combo->setCurrentIndex(OutputFormList::StoredPosition());
    ComboClick();
}

FrmCreMA::~FrmCreMA() = default;

std::u16string FrmCreMA::FormatExplanation(int format) {
    return GetText(FormatText(format) + 1);
}

int FrmCreMA::ChosenFormat() const {
    return OutputFormList::FormAt(Combo->currentIndex());
}

void FrmCreMA::CreatePages() {
    CreateWelcomePage();
    CreateMethodPage();
    CreateAddressPage();
    CreateFormatPage();
    CreateStylePage();
    CreateTextPage();
    AddPage(WindowLook::Text(1011), WindowLook::Lines(1012))->addStretch();
    AddPage(WindowLook::Text(1013), WindowLook::Text(1014))->addStretch();
    CreateResultPage();
}

void FrmCreMA::CreateWelcomePage() {
    AddPage(Caption(), WindowLook::Lines(1015))->addStretch();
    SetWhitePage(Welcome);
}

void FrmCreMA::CreateMethodPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1016), WindowLook::Text(1017));
    Opt01[0] = new QRadioButton(WindowLook::Text(1018));
    Opt01[1] = new QRadioButton(WindowLook::Text(1019));
    Frame[0] = new RFrame(ArrayName("Frame", 0));
    Frame[0]->Caption(QString());
    Txt[0] = NewLineBox(ArrayName("Txt", 0));
    Txt[1] = NewLineBox(ArrayName("Txt", 1));
    Cmd01 = new QPushButton(WindowLook::Text(1020));
    Cmd01->setObjectName(QStringLiteral("Cmd01"));
    LblNameError = new QLabel;
    LblNameError->setObjectName(QStringLiteral("LblNameError"));
    LblNameError->setStyleSheet(QStringLiteral("color: red"));
    LblNameError->setWordWrap(true);
    auto* grid = new QGridLayout(Frame[0]);
    grid->addWidget(NewLabel(WindowLook::Text(1021), Txt[0]), 0, 0);
    grid->addWidget(Txt[0], 0, 1);
    grid->addWidget(Cmd01, 0, 2);
    grid->addWidget(NewLabel(WindowLook::Text(1022), Txt[1]), 1, 0);
    grid->addWidget(Txt[1], 1, 1, 1, 2);
    grid->addWidget(LblNameError, 2, 0, 1, 3);
    for (int i = 0; i < 2; ++i) {
        Opt01[i]->setObjectName(ArrayName("Opt01", i));
        page->addWidget(Opt01[i]);
    }
    page->addWidget(Frame[0]);
    page->addStretch();
    Opt01[0]->setChecked(true);
    Frame[0]->setVisible(false);
    connect(Opt01[1], &QRadioButton::toggled, Frame[0], &QWidget::setVisible);
    connect(Txt[1], &QLineEdit::textChanged, LblNameError, &QLabel::clear);
    connect(Cmd01, &QPushButton::clicked, this, [this] {
        const std::u16string folder = BrowseForFolder(this, GetText(1023), mPath::AppFolder());
        if (!folder.empty())
            Txt[0]->setText(QtText::ToQ(folder));
    });
}

void FrmCreMA::CreateAddressPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1024), WindowLook::Text(1025));
    Txt02 = NewLineBox(QStringLiteral("Txt02"));
    page->addWidget(Txt02);
    // Header fields the link target may carry; each is optional.
    auto* fields = new RFrame(QStringLiteral("FraHeaders"));
    fields->Caption(WindowLook::Text(1026));
    TxtSubject = NewLineBox(QStringLiteral("TxtSubject"));
    TxtCc = NewLineBox(QStringLiteral("TxtCc"));
    TxtBody = NewEditBox(QStringLiteral("TxtBody"));
    TxtBody->setFixedHeight(TxtBody->fontMetrics().lineSpacing() * 3 + 12);
    auto* form = new QFormLayout(fields);
    form->addRow(NewLabel(WindowLook::Text(1027), TxtSubject), TxtSubject);
    form->addRow(NewLabel(QStringLiteral("CC(&O):"), TxtCc), TxtCc);
    form->addRow(NewLabel(WindowLook::Text(1028), TxtBody), TxtBody);
    page->addWidget(fields);
    page->addStretch();
}

void FrmCreMA::CreateFormatPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1029), WindowLook::Text(1030));
    Frame[1] = new RFrame(ArrayName("Frame", 1));
    Frame[1]->Caption(QString());
    Combo = new QComboBox;
    Combo->setObjectName(QStringLiteral("Combo"));
    for (int place = 0; place < OutputFormList::Count; ++place)
        Combo->addItem(WindowLook::Text(FormatText(OutputFormList::FormAt(place))));
    Lbl[21] = new QLabel;
    Lbl[21]->setObjectName(ArrayName("Lbl", 21));
    Lbl[21]->setWordWrap(true);
    // Room for the longest explanation, so the page keeps its size.
    Lbl[21]->setMinimumHeight(Lbl[21]->fontMetrics().lineSpacing() * 7);
    Lbl[21]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(Frame[1]);
    layout->addWidget(Combo);
    layout->addWidget(Lbl[21]);
    page->addWidget(Frame[1]);
    page->addStretch();
    connect(Combo, &QComboBox::currentIndexChanged, this, &FrmCreMA::ComboClick);
}

void FrmCreMA::CreateStylePage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1031), WindowLook::Text(1032));
    const QString captions[] = {WindowLook::Text(1033), WindowLook::Text(1034),
                                WindowLook::Text(1035)};
    for (int i = 0; i < 3; ++i) {
        Opt03[i] = new QRadioButton(captions[i]);
        Opt03[i]->setObjectName(ArrayName("Opt03", i));
        page->addWidget(Opt03[i]);
        connect(Opt03[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                StyleClick(i);
        });
    }
    Chk03 = new QCheckBox(WindowLook::Text(1036));
    Chk03->setObjectName(QStringLiteral("Chk03"));
    page->addWidget(Chk03);
    Img03 = new QLabel;
    Img03->setObjectName(QStringLiteral("Img03"));
    Img03->setFrameShape(QFrame::Panel);
    Img03->setFrameShadow(QFrame::Sunken);
    Img03->setFixedSize(319 + 2 * Img03->frameWidth(), 39 + 2 * Img03->frameWidth());
    page->addWidget(Img03);
    page->addStretch();
}

void FrmCreMA::CreateTextPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1037), WindowLook::Text(1038));
    Txt04 = NewEditBox(QStringLiteral("Txt04"));
    page->addWidget(Txt04, 1);
}

void FrmCreMA::CreateResultPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1039), QString());
    Lbl[17] = new QLabel;
    Lbl[18] = new QLabel;
    Lbl[17]->setWordWrap(true);
    Txt07 = NewEditBox(QStringLiteral("Txt07"));
    Cmd07[0] = new QPushButton(WindowLook::Text(1040));
    Cmd07[1] = new QPushButton(WindowLook::Text(1041));
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < 2; ++i) {
        Cmd07[i]->setObjectName(ArrayName("Cmd07", i));
        row->addWidget(Cmd07[i]);
    }
    for (int i : {17, 18})
        Lbl[i]->setObjectName(ArrayName("Lbl", i));
    page->addWidget(Lbl[17]);
    page->addWidget(Txt07, 1);
    FocusOnButtons(int(PicFrame.size()) - 1);
    page->addWidget(Lbl[18]);
    page->addLayout(row);
    connect(Cmd07[0], &QPushButton::clicked, this, &FrmCreMA::CopyClick);
    connect(Cmd07[1], &QPushButton::clicked, this, &FrmCreMA::PreviewClick);
}

int FrmCreMA::Warn(const QString& text, bool question) {
    return question ? MsgBox::Show(this, text, QMessageBox::Question,
                                   QMessageBox::Yes | QMessageBox::No, Caption())
                    : MsgBox::Show(this, text, QMessageBox::Warning, QMessageBox::Ok, Caption());
}

void FrmCreMA::NextClick() {
    switch (CurrentPage()) {
    case Welcome:
        ShowPage(Method);
        Cmd[0]->setEnabled(true);
        break;
    case Method:
        if (CheckMethodPage())
            ShowPage(Address);
        break;
    case Address:
        if (CheckAddressPage())
            ShowPage(Format);
        break;
    case Format:
        ShowPage(Style);
        break;
    case Style:
        ShowPage(Opt03[0]->isChecked() ? Ready : Text);
        break;
    case Text:
        if (Opt03[0]->isChecked() || !Txt04->document()->isEmpty())
            ShowPage(Ready);
        else
            Warn(WindowLook::Text(1042));
        break;
    case Ready:
        StartBuild();
        break;
    case Done:
        RequestClose();
        break;
    }
}

void FrmCreMA::BackClick() {
    switch (CurrentPage()) {
    case Method:
        ShowPage(Welcome);
        Cmd[0]->setEnabled(false);
        break;
    case Ready:
        ShowPage(Opt03[0]->isChecked() ? Style : Text);
        break;
    default:
        ShowPage(CurrentPage() - 1);
    }
}

bool FrmCreMA::CheckMethodPage() {
    if (!Opt01[1]->isChecked())
        return true;
    if (Txt[0]->text().isEmpty()) {
        Warn(WindowLook::Text(1043));
        return false;
    }
    const QString name = Txt[1]->text();
    if (name.isEmpty()) {
        Warn(WindowLook::Text(1044));
        return false;
    }
    // The name is a name in the folder above: it may not lead elsewhere.
    if (name.contains(QChar(u'/')))
        LblNameError->setText(WindowLook::Text(1045));
    else if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        LblNameError->setText(WindowLook::Text(1046));
    return LblNameError->text().isEmpty();
}

bool FrmCreMA::LooksLikeAddress(const QString& text, const QString& question) {
    if (!search_)
        search_ = std::make_unique<cSearchMA>();
    if (!search_->SearchMailAddress(QtText::FromQ(text)).empty())
        return true;
    return Warn(question, true) == QMessageBox::Yes;
}

bool FrmCreMA::CheckAddressPage() {
    if (Txt02->text().isEmpty()) {
        Warn(WindowLook::Text(1047));
        return false;
    }
    if (!LooksLikeAddress(Txt02->text(), WindowLook::Lines(1048)))
        return false;
    return TxtCc->text().isEmpty() || LooksLikeAddress(TxtCc->text(), WindowLook::Lines(1049));
}

std::u16string FrmCreMA::SavePath() const {
    const std::u16string path =
        mPath::WithTrailingBackslash(QtText::FromQ(Txt[0]->text())) + QtText::FromQ(Txt[1]->text());
    return mPath::ResolvePath(path, mPath::CurrentFolder());
}

void FrmCreMA::StartBuild() {
    if (Opt01[1]->isChecked() && mPath::FileExists(SavePath()) &&
        Warn(WindowLook::Lines(1050).arg(QtText::ToQ(SavePath())), true) != QMessageBox::Yes)
        return;
    try {
        RunWork(Working, [this] { BuildMailTag(); });
    } catch (const FileError& error) {
        // The look-alike step reads its data files; one that cannot be read
        // stops the build with its reason, and the user may untick the step.
        CannotBuild(error);
        return;
    } catch (const CodePage::Error& error) {
        CannotBuild(error);
        return;
    }
    ShowPage(Done);
    Cmd[1]->setText(WindowLook::Text(1051));
    Cmd[0]->setEnabled(false);
    Cmd[2]->setEnabled(false);
}

void FrmCreMA::CannotBuild(const std::exception& error) {
    ShowPage(Ready);
    Warn(WindowLook::Lines(1052).arg(QString::fromUtf8(error.what())));
}

void FrmCreMA::BuildMailTag() {
    MailTagBuilder::Request request;
    request.address = QtText::FromQ(Txt02->text());
    request.style = Opt03[1]->isChecked()   ? MailTagBuilder::Style::PlainText
                    : Opt03[2]->isChecked() ? MailTagBuilder::Style::HtmlText
                                            : MailTagBuilder::Style::Address;
    request.text = QtText::TextOf(Txt04);
    request.format = ChosenFormat();
    request.ocr = Chk03->isChecked();
    request.subject = QtText::FromQ(TxtSubject->text());
    request.cc = QtText::FromQ(TxtCc->text());
    request.body = QtText::TextOf(TxtBody);
    QtText::SetText(Txt07, MailTagBuilder::Build(request));
    if (!Opt01[1]->isChecked()) {
        Lbl[17]->setText(WindowLook::Text(1053));
        return;
    }
    const std::u16string path = SavePath();
    saved_ = SaveTagFile(path);
    // The file as the system names it, with no "." or ".." steps or links on the way.
    const QString written = QFileInfo(QtText::ToQ(path)).canonicalFilePath();
    Lbl[17]->setText(saved_ ? WindowLook::Lines(1054).arg(written) : WindowLook::Text(1055));
}

bool FrmCreMA::SaveTagFile(const std::u16string& path) {
    try {
        const std::u16string tag = QtText::TextOf(Txt07);
        WriteTextFile(path, tag, nullptr, true);
        // The script file the tag of the script-file form loads.
        WriteScriptFileFor(path, tag);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

void FrmCreMA::ComboClick() {
    Lbl[21]->setText(QtText::ToEdit(FormatExplanation(ChosenFormat())));
}

void FrmCreMA::StyleClick(int style) {
    Img03->setPixmap(QPixmap(QStringLiteral(":/mailtag/style%1.png").arg(101 + style)));
}

void FrmCreMA::CopyClick() {
    if (Desktop::Current().SetClipboardText(QtText::TextOf(Txt07)))
        Lbl[18]->setText(WindowLook::Text(1056));
}

void FrmCreMA::PreviewClick() {
    std::u16string page;
    try {
        page = previews_.Write(QtText::TextOf(Txt07));
    } catch (const FileError& error) {
        Warn(QString::fromUtf8(error.what()));
        return;
    }
    // Told while the wizard still waits, so that a close pressed meanwhile
    // comes after it.
    if (!page.empty())
        RunWaiting([this, &page] {
            if (!cExecute().ShellX(page, true))
                Warn(WindowLook::Text(107).arg(QtText::ToQ(page)));
        });
}

bool FrmCreMA::QueryClose() {
    if (Txt07->document()->isEmpty())
        return Warn(WindowLook::Text(1057), true) == QMessageBox::Yes;
    // A tag neither copied nor safely in a file would be lost.
    if (Lbl[18]->text().isEmpty() && !saved_ &&
        Warn(WindowLook::Text(1058), true) != QMessageBox::Yes)
        return false;
    WriteSetting(Keys::EncodeTypeMainWindow, Utf::FromUtf8(std::to_string(ChosenFormat())));
    return true;
}
