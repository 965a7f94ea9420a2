#include "ui/main/FrmMain.h"

#include "core/desktop/Desktop.h"
#include "core/settings/Settings.h"
#include "core/startup/cExecute.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/texts/Texts.h"
#include "ui/common/AgentControl.h"
#include "ui/common/EndOfRun.h"
#include "ui/common/Frmver.h"
#include "ui/common/HelpFile.h"
#include "ui/common/LanguageChoice.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OutputFormList.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"
#include "ui/common/cCommonDlg.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/dialogs/FrmOCRCfg.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/filetools/FrmFileEncrypt.h"
#include "ui/filetools/FrmRemoveMailtoLink.h"
#include "ui/mailtag/FrmCreMA.h"
#include "ui/mailtag/FrmMailAddr.h"
#include "ui/mailtag/MailTag.h"
#include "ui/main/ConversionRunner.h"
#include "ui/main/MainTips.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

// A source this long (in characters) is converted in the background, and in
// real-time mode only after a pause in typing.
constexpr int LargeText = 20000;
constexpr int TypingPauseMs = 300;
// How long a conversion may take before the window says it is busy.
constexpr int BusyDelayMs = 200;

constexpr int LeftWidth = Px(3975);
constexpr int RightWidth = Px(2895);

// A multi-line edit box with both scroll bars, of its designed size; on a
// small screen it gives up height down to a few lines, and it takes the extra
// room of a larger window. Tab moves on to the next control.
SafeTextEdit* NewEditBox(const QString& name, int width, int height) {
    auto* box = new SafeTextEdit;
    box->setObjectName(name);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setTabChangesFocus(true);
    box->setMinimumSize(width, height / 3);
    box->PreferredSize(QSize(width, height));
    return box;
}

// "left,top,width,height" of a window's place, as the settings file keeps it.
std::u16string PlaceText(const QRect& place) {
    return QtText::FromQ(QStringLiteral("%1,%2,%3,%4")
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(place.height()));
}

std::optional<QRect> PlaceOf(const std::u16string& text) {
    const QStringList parts = QtText::ToQ(text).split(QChar(u','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QLabel* NewLabel(const QString& name, int textId, QWidget* buddy = nullptr) {
    auto* label = new QLabel(WindowLook::Text(textId));
    label->setObjectName(name);
    label->setMinimumHeight(Px(255));
    label->setBuddy(buddy);
    return label;
}

// A drop-down list whose items are the texts firstId to lastId.
QComboBox* NewList(const QString& name, int firstId, int lastId) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    for (int id = firstId; id <= lastId; ++id)
        list->addItem(WindowLook::Text(id));
    return list;
}

// The state of a check box as the settings file stores it.
std::u16string BoxState(const QCheckBox* box) {
    return box->isChecked() ? u"1" : u"0";
}

// A list position from the settings; a value outside the list gives the
// key's own default.
int ListPosition(const SettingKey& key, const QComboBox* list) {
    const long position = ReadSettingNumber(key);
    if (position >= 0 && position < list->count())
        return int(position);
    return int(ParseIniNumber(DefaultOf(key)).value_or(0));
}

std::u16string Number(int value) {
    return Utf::FromUtf8(std::to_string(value));
}

} // namespace

FrmMain::FrmMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Ventlecraft"));
    runner_ = new ConversionRunner(this);
    typingPause_ = new QTimer(this);
    typingPause_->setSingleShot(true);
    typingPause_->setInterval(TypingPauseMs);
    busyDelay_ = new QTimer(this);
    busyDelay_->setSingleShot(true);
    busyDelay_->setInterval(BusyDelayMs);
    CreateControls();
    CreateMenus();
    WindowLook::ApplyFont(this);
    ConnectHandlers();
    LoadSettings();
    new MainTips(*this); // the window's child
    CHelp[0]->setEnabled(HelpFile::Exists());
    RestorePlace();
    // Told to end while a dialog is open over it, the window is not asked
    // to close: its settings are saved all the same.
    EndOfRun::SaveOnEnd(this, [this] { SaveSettings(); });
}

FrmMain::~FrmMain() {
    ShowBusy(false);
}

void FrmMain::CreateControls() {
    auto* central = new QWidget;
    auto* columns = new QHBoxLayout;
    // The text boxes take the room a larger window has.
    columns->addWidget(CreateLeftColumn(), 1);
    columns->addWidget(CreateRightColumn(), 0, Qt::AlignTop);
    lbl[3] = NewLabel(ArrayName("lbl", 3), 154);
    // A long message never widens the window.
    lbl[3]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* window = new QVBoxLayout(central);
    window->addLayout(columns, 1);
    window->addWidget(lbl[3]);
    setCentralWidget(central);
}

QWidget* FrmMain::CreateLeftColumn() {
    Text1 = NewEditBox(QStringLiteral("Text1"), LeftWidth, Px(2055));
    Text2 = NewEditBox(QStringLiteral("Text2"), LeftWidth, Px(1815));
    Text2->setReadOnly(true);
    lbl[0] = NewLabel(ArrayName("lbl", 0), 151, Text1);
    lbl[1] = NewLabel(ArrayName("lbl", 1), 152, Text2);

    auto* converted = new QWidget;
    auto* convertedLayout = new QVBoxLayout(converted);
    convertedLayout->setContentsMargins(0, 0, 0, 0);
    convertedLayout->addWidget(lbl[1]);
    convertedLayout->addWidget(Text2, 1);

    NoScriptFrame = new RFrame(QStringLiteral("NoScriptFrame"));
    // The button that shows the frame has the caption's access key.
    NoScriptFrame->Caption(RFrame::WithoutAccessKey(WindowLook::Text(195)));
    txtNoScript = NewEditBox(QStringLiteral("txtNoScript"), Px(3735), Px(1695));
    Text1->AcceptFileDrops(true);
    (new QVBoxLayout(NoScriptFrame))->addWidget(txtNoScript);

    // The no-script frame lies over the converted text while it is shown.
    convertedArea_ = new QStackedWidget;
    convertedArea_->addWidget(converted);
    convertedArea_->addWidget(NoScriptFrame);

    CmdNoScript = new QPushButton(WindowLook::Text(195));
    CmdNoScript->setObjectName(QStringLiteral("CmdNoScript"));
    CmdNoScript->setMinimumSize(LeftWidth, Px(300));

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbl[0]);
    layout->addWidget(Text1, 1);
    layout->addWidget(convertedArea_, 1);
    layout->addWidget(CmdNoScript);
    return column;
}

QWidget* FrmMain::CreateRightColumn() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, Px(240), 0, 0);
    for (int i = 0; i < 6; ++i) {
        Check[i] = new QCheckBox(WindowLook::Text(161 + i));
        Check[i]->setObjectName(ArrayName("Check", i));
        Check[i]->setMinimumSize(RightWidth, Px(255));
        layout->addWidget(Check[i]);
    }
    layout->addSpacing(Px(120));

    CboCode = NewList(QStringLiteral("CboCode"), 171, 174);
    Combo = new QComboBox;
    Combo->setObjectName(QStringLiteral("Combo"));
    OutputFormList::Fill(Combo);
    lbl[4] = NewLabel(ArrayName("lbl", 4), 155, CboCode);
    lbl[2] = NewLabel(ArrayName("lbl", 2), 153, Combo);
    for (QWidget* w : std::initializer_list<QWidget*>{lbl[4], CboCode, lbl[2], Combo}) {
        w->setMinimumWidth(RightWidth);
        layout->addWidget(w);
    }
    layout->addSpacing(Px(180));

    for (int i = 0; i < 4; ++i) {
        Cmd[i] = new QPushButton(WindowLook::Text(191 + i));
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
        Cmd[i]->setMinimumSize(Px(1695), Px(310));
        // Convert stands apart from the other buttons.
        if (i == 1)
            layout->addSpacing(Px(200));
        layout->addWidget(Cmd[i], 0, Qt::AlignHCenter);
    }
    Cmd[0]->setEnabled(false);
    Cmd[2]->setEnabled(false);
    Cmd[3]->setEnabled(false);
    Check[1]->setEnabled(false);
    Check[3]->setChecked(true);
    return column;
}

void FrmMain::CreateMenus() {
    struct Item {
        QAction** action;
        int textId; // 0: a separator
        QKeySequence shortcut;
    };
    auto addMenu = [this](QMenu*& menu, const char* name, int textId,
                          std::initializer_list<Item> items) {
        menu = menuBar()->addMenu(WindowLook::Text(textId));
        menu->setObjectName(QLatin1String(name));
        for (const Item& item : items) {
            *item.action =
                item.textId ? menu->addAction(WindowLook::Text(item.textId)) : menu->addSeparator();
            (*item.action)->setShortcut(item.shortcut);
        }
    };
    addMenu(MFile, "MFile", 120,
            {{&CFile[0], 121, QKeySequence(Qt::CTRL | Qt::Key_N)},
             {&CFile[1], 0, {}},
             {&CFile[2], 122, QKeySequence(Qt::CTRL | Qt::Key_O)},
             {&CFile[3], 123, QKeySequence(Qt::CTRL | Qt::Key_A)},
             {&CFile[4], 0, {}},
             {&CFile[5], 124, {}},
             {&CFile[6], 125, {}},
             {&CFile[7], 126, {}},
             {&CFile[8], 127, {}},
             {&CFile[9], 0, {}},
             {&CFile[10], 128, QKeySequence(Qt::CTRL | Qt::Key_Q)}});
    addMenu(MEdit, "MEdit", 130,
            {{&CEdit[0], 131, QKeySequence(Qt::CTRL | Qt::Key_Return)},
             {&CEdit[1], 132, QKeySequence(Qt::CTRL | Qt::Key_V)},
             {&CEdit[2], 133, QKeySequence(Qt::CTRL | Qt::Key_C)},
             {&CEdit[3], 0, {}},
             {&CEdit[4], 134, {}}});
    addMenu(MHtml, "MHtml", 200,
            {{&MHtmlSub[0], 201, {}},
             {&MHtmlSub[1], 202, {}},
             {&MHtmlSub[2], 0, {}},
             {&MHtmlSub[3], 229, {}}});
    addMenu(MConfig, "MConfig", 230,
            {{&MConfigSub[0], 231, {}},
             {&MConfigSub[1], 232, {}},
             {&MConfigSub[2], 0, {}},
             {&MConfigSub[3], 233, {}}});
    MLanguage = new QMenu(WindowLook::Text(357), MConfig);
    MLanguage->setObjectName(QStringLiteral("MLanguage"));
    MConfig->insertMenu(MConfigSub[2], MLanguage);
    auto* languages = new QActionGroup(MLanguage);
    for (int i = 0; i < 2; ++i) {
        MLanguageSub[i] = MLanguage->addAction(WindowLook::Text(1220 + i));
        MLanguageSub[i]->setCheckable(true);
        languages->addAction(MLanguageSub[i]);
    }
    MLanguageSub[IsJapanese() ? 0 : 1]->setChecked(true);
    addMenu(Mhelp, "Mhelp", 140,
            {{&CHelp[0], 141, QKeySequence(Qt::Key_F1)}, {&CHelp[1], 0, {}}, {&CHelp[3], 142, {}}});
    // Save also answers the desktop's usual key for it.
    CFile[3]->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence::Save});
    MHtmlSub[3]->setCheckable(true);
    CFile[3]->setEnabled(false);
    CEdit[0]->setEnabled(false);
    CEdit[4]->setEnabled(false);
}

void FrmMain::ConnectHandlers() {
    connect(Check[0], &QCheckBox::toggled, this, &FrmMain::Check0Changed);
    connect(Check[5], &QCheckBox::toggled, this, &FrmMain::Check5Changed);
    connect(Combo, &QComboBox::currentIndexChanged, this, &FrmMain::ComboChanged);
    connect(CmdNoScript, &QPushButton::clicked, this,
            [this] { ShowNoScriptFrame(NoScriptFrame->isHidden()); });
    for (QCheckBox* option : {Check[0], Check[1], Check[2], Check[3], Check[4]})
        connect(option, &QCheckBox::toggled, this, &FrmMain::OptionsChanged);
    for (QComboBox* form : {Combo, CboCode}) {
        connect(form, &QComboBox::currentIndexChanged, this, &FrmMain::OptionsChanged);
        connect(form, &QComboBox::currentIndexChanged, this, &FrmMain::OutputFormChanged);
    }
    connect(typingPause_, &QTimer::timeout, this, &FrmMain::StartRealTime);
    connect(runner_, &ConversionRunner::BusyChanged, this, [this](bool busy) {
        busy ? busyDelay_->start() : busyDelay_->stop();
        // The window's tools wait until its result is in.
        menuBar()->setEnabled(!busy);
        if (!busy)
            ShowBusy(false);
    });
    connect(busyDelay_, &QTimer::timeout, this, [this] { ShowBusy(true); });
    for (SafeTextEdit* box : {Text1, Text2, txtNoScript})
        connect(box, &SafeTextEdit::SelectionCopied, this,
                [this] { lbl[3]->setText(WindowLook::Text(108)); });
    connect(Text1, &SafeTextEdit::FileDropped, this,
            [this](const QString& path) { LoadFile(QtText::FromQ(path)); });
    connect(Text1, &QPlainTextEdit::textChanged, this, &FrmMain::Text1Changed);
    connect(Text2, &QPlainTextEdit::textChanged, this, &FrmMain::Text2Changed);
    connect(Cmd[0], &QPushButton::clicked, this, &FrmMain::ConvertClick);
    connect(Cmd[1], &QPushButton::clicked, this, &FrmMain::ClearClick);
    connect(Cmd[2], &QPushButton::clicked, this, &FrmMain::CopyClick);
    connect(Cmd[3], &QPushButton::clicked, this, &FrmMain::PreviewClick);
    connect(CFile[2], &QAction::triggered, this, &FrmMain::OpenClick);
    connect(CFile[6], &QAction::triggered, this, [this] { FrmRiskCheck(this).exec(); });
    connect(CFile[3], &QAction::triggered, this, &FrmMain::SaveClick);
    connect(CFile[0], &QAction::triggered, this, &FrmMain::ChoiceOfWorkClick);
    connect(MConfigSub[1], &QAction::triggered, this, [this] { FrmOCRCfg(this).exec(); });
    connect(CFile[5], &QAction::triggered, this, [this] { FrmCreMA(this).exec(); });
    connect(CFile[7], &QAction::triggered, this, [this] { FrmFileEncrypt(this).exec(); });
    connect(CFile[8], &QAction::triggered, this, [this] { FrmRemoveMailtoLink(this).exec(); });
    connect(CFile[10], &QAction::triggered, this, &FrmMain::close);
    connect(CEdit[0], &QAction::triggered, this, &FrmMain::ConvertClick);
    connect(CEdit[1], &QAction::triggered, this, &FrmMain::PasteClick);
    connect(CEdit[2], &QAction::triggered, this, &FrmMain::CopyClick);
    connect(CEdit[4], &QAction::triggered, this, &FrmMain::PreviewClick);
    // Only the open menu shows whether the clipboard holds text; with the menu
    // closed the shortcut of Paste pastes whatever text it holds by then.
    connect(MEdit, &QMenu::aboutToShow, this, &FrmMain::UpdatePaste);
    connect(MEdit, &QMenu::aboutToHide, CEdit[1], [this] { CEdit[1]->setEnabled(true); });
    connect(MHtmlSub[0], &QAction::triggered, this, &FrmMain::SimpleMailTagClick);
    connect(MHtmlSub[1], &QAction::triggered, this, &FrmMain::DetailedMailTagClick);
    connect(CHelp[0], &QAction::triggered, this, &FrmMain::HelpClick);
    connect(CHelp[3], &QAction::triggered, this, [this] { Frmver(this).exec(); });
    connect(MConfigSub[0], &QAction::triggered, this, [this] { FrmSetting(this).exec(); });
    // The settings dialog or the launcher may have changed it meanwhile.
    connect(MLanguage, &QMenu::aboutToShow, this,
            [this] { MLanguageSub[IsJapanese() ? 0 : 1]->setChecked(true); });
    for (int i = 0; i < 2; ++i)
        connect(MLanguageSub[i], &QAction::triggered, this,
                [this, i] { LanguageChoice::Choose(this, i == 0); });
    // Starts or stops the agent, which has no icon to quit it from where the
    // desktop has no notification area.
    connect(MConfig, &QMenu::aboutToShow, this,
            [this] { MConfigSub[3]->setText(AgentControl::MenuText(Desktop::Current())); });
    connect(MConfigSub[3], &QAction::triggered, this, [this] {
        if (const QString failure = AgentControl::StartOrStop(Desktop::Current());
            !failure.isEmpty())
            MsgBox::Show(this, failure, QMessageBox::Warning);
    });
}

void FrmMain::LoadSettings() {
    // The order matters: Check(5) ticked last forces Check(0) and Check(1).
    Check[0]->setChecked(ReadSettingNumber(Keys::NoConvertHTMLTag) != 0);
    Check[1]->setChecked(ReadSettingNumber(Keys::ConvertINQuotes) != 0);
    Check[2]->setChecked(ReadSettingNumber(Keys::InsertBRTag) != 0);
    Check[3]->setChecked(ReadSettingNumber(Keys::ConvertTwoByteWord) != 0);
    Combo->setCurrentIndex(OutputFormList::StoredPosition());
    CboCode->setCurrentIndex(ListPosition(Keys::UseHexCodeMainWindow, CboCode));
    Check[4]->setChecked(ReadSettingNumber(Keys::RealTimeEncoding) != 0);
    MHtmlSub[3]->setChecked(ReadSettingBool(Keys::MakeTagAutoEncoding));
    Check[5]->setChecked(ReadSettingNumber(Keys::EnableOCRDefense) != 0);
    ComboChanged();
}

void FrmMain::SaveSettings() {
    WriteSetting(Keys::NoConvertHTMLTag, BoxState(Check[0]));
    WriteSetting(Keys::ConvertINQuotes, BoxState(Check[1]));
    WriteSetting(Keys::InsertBRTag, BoxState(Check[2]));
    WriteSetting(Keys::ConvertTwoByteWord, BoxState(Check[3]));
    WriteSetting(Keys::RealTimeEncoding, BoxState(Check[4]));
    WriteSetting(Keys::EnableOCRDefense, BoxState(Check[5]));
    WriteSetting(Keys::EncodeTypeMainWindow, Number(OutputFormList::FormAt(Combo->currentIndex())));
    WriteSetting(Keys::UseHexCodeMainWindow, Number(CboCode->currentIndex()));
    WriteSetting(Keys::MakeTagAutoEncoding, MHtmlSub[3]->isChecked() ? u"True" : u"False");
    WriteSetting(Keys::MainWindowPlace, PlaceText(QRect(pos(), size())));
}

void FrmMain::RestorePlace() {
    resize(sizeHint());
    if (const std::optional<QRect> place = PlaceOf(ReadSetting(Keys::MainWindowPlace))) {
        resize(place->size());
        move(place->topLeft());
    }
}

void FrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A remembered place may lie on a screen that is gone or smaller now.
    if (!event->spontaneous())
        WindowLook::FitOnScreen(this);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    SaveSettings();
    previews_.DeleteAll();
    event->accept();
}

MainOptions FrmMain::Options() const {
    MainOptions options;
    options.notConvertHTMLTag = Check[0]->isChecked();
    options.convertINQuotes = Check[1]->isChecked();
    options.insertBRTag = Check[2]->isChecked();
    options.convertTwoByte = Check[3]->isChecked();
    options.ocrDefense = Check[5]->isChecked();
    options.encodeType = OutputFormList::FormAt(Combo->currentIndex());
    options.useHexCode = short(CboCode->currentIndex());
    return options;
}

void FrmMain::Check0Changed() {
    Check[1]->setChecked(false);
    Check[1]->setEnabled(Check[0]->isChecked() && !Check[5]->isChecked());
}

void FrmMain::Check5Changed() {
    const bool ocr = Check[5]->isChecked();
    Check[0]->setEnabled(!ocr);
    Check[1]->setEnabled(!ocr);
    if (ocr) {
        Check[0]->setChecked(true);
        Check[1]->setChecked(true);
    }
}

void FrmMain::ComboChanged() {
    // Only the two script output types have a no-script text.
    const bool script = Combo->currentIndex() == 3 || Combo->currentIndex() == 4;
    CmdNoScript->setEnabled(script);
    if (!script)
        ShowNoScriptFrame(false);
}

void FrmMain::ShowNoScriptFrame(bool show) {
    convertedArea_->setCurrentIndex(show ? 1 : 0);
    // Shown, the frame is there to be typed into.
    if (show)
        txtNoScript->setFocus();
}

void FrmMain::Text1Changed() {
    const bool empty = Text1->document()->isEmpty();
    Cmd[0]->setEnabled(!empty);
    CEdit[0]->setEnabled(!empty);
    lbl[3]->clear();
    ++sourceVersion_;
    // A result of the text that was there before no longer applies.
    if (!Text2->document()->isEmpty())
        Text2->clear();
    if (Check[4]->isChecked())
        RealTimeConvert();
}

void FrmMain::OptionsChanged() {
    if (Check[4]->isChecked())
        RealTimeConvert();
}

void FrmMain::OutputFormChanged() {
    // A result in the other form no longer applies: Copy would copy it.
    if (!Check[4]->isChecked() && !Text2->document()->isEmpty())
        Text2->clear();
}

bool FrmMain::Converting() const {
    return runner_->Busy() || typingPause_->isActive();
}

void FrmMain::RealTimeConvert() {
    typingPause_->stop();
    if (Text1->document()->isEmpty()) {
        runner_->DropWaiting();
        Text2->clear();
        return;
    }
    if (Text1->document()->characterCount() > LargeText) {
        typingPause_->start();
        return;
    }
    StartRealTime();
}

void FrmMain::StartRealTime() {
    RunConversion([text = QtText::TextOf(Text1), options = Options()] {
        return MainConversion::ConvertRealTime(text, options);
    });
}

void FrmMain::RunConversion(std::function<std::u16string()> work) {
    typingPause_->stop();
    if (Text1->document()->characterCount() <= LargeText && !runner_->Busy()) {
        QtText::SetText(Text2, work());
        return;
    }
    runner_->Run(std::move(work), [this, version = sourceVersion_](const std::u16string& result) {
        if (version == sourceVersion_)
            QtText::SetText(Text2, result);
    });
}

void FrmMain::ShowBusy(bool busy) {
    if (busy == busyShown_)
        return;
    busyShown_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        lbl[3]->setText(WindowLook::Text(105));
        return;
    }
    QApplication::restoreOverrideCursor();
    if (lbl[3]->text() == WindowLook::Text(105))
        lbl[3]->clear();
}

void FrmMain::Text2Changed() {
    const bool empty = Text2->document()->isEmpty();
    CFile[3]->setEnabled(!empty);
    CEdit[4]->setEnabled(!empty);
    Cmd[2]->setEnabled(!empty);
    Cmd[3]->setEnabled(!empty);
    lbl[3]->clear();
}

void FrmMain::ConvertClick() {
    ShowNoScriptFrame(false);
    RunConversion([this, text = QtText::TextOf(Text1), options = Options(),
                   noScript = QtText::TextOf(txtNoScript)]() -> std::u16string {
        try {
            return MainConversion::Convert(text, options, noScript);
        } catch (const FileError& error) {
            // The look-alike defence reads the custom strings file; the
            // message is shown on the window's thread.
            QMetaObject::invokeMethod(
                this, [this, error] { ShowFileError(error); }, Qt::QueuedConnection);
            return {};
        }
    });
}

void FrmMain::ReplaceSource(const std::u16string& text) {
    Text1->ReplaceAll(QtText::ToEdit(text));
}

void FrmMain::ClearClick() {
    // Each box can take its text back with Undo.
    Text1->ReplaceAll(QString());
    txtNoScript->ReplaceAll(QString());
    Text2->clear();
}

void FrmMain::CopyClick() {
    lbl[3]->clear();
    if (Text2->document()->isEmpty())
        return;
    // A clipboard that did not take the text is reported by an empty status line.
    if (Desktop::Current().SetClipboardText(QtText::TextOf(Text2)))
        lbl[3]->setText(WindowLook::Text(104));
}

void FrmMain::UpdatePaste() {
    CEdit[1]->setEnabled(Desktop::Current().ClipboardText().has_value());
}

void FrmMain::PasteClick() {
    if (const std::optional<std::u16string> text = Desktop::Current().ClipboardText())
        ReplaceSource(*text);
}

void FrmMain::PreviewClick() {
    std::u16string page;
    try {
        page = previews_.Write(QtText::TextOf(Text2));
    } catch (const FileError& error) {
        ShowFileError(error);
        return;
    }
    if (page.empty())
        return;
    // The window may be closed while the browser is watched.
    const QPointer<FrmMain> window(this);
    if (!cExecute().ShellX(page, true) && window)
        ShowNotOpened(page);
}

void FrmMain::ShowFileError(const FileError& error) {
    MsgBox::Show(this, QString::fromUtf8(error.what()), QMessageBox::Warning, QMessageBox::Ok,
                 WindowLook::Text(90));
}

namespace {

// The open and save dialogs of text files, in the window's language.
std::u16string AskTextFile(QWidget* owner, bool save) {
    cCommonDlg dialog;
    dialog.Form(owner);
    dialog.DialogTitle(QtText::FromQ(WindowLook::Text(save ? 109 : 102)));
    dialog.Filter(QtText::FromQ(WindowLook::Text(103)));
    save ? dialog.ShowSave() : dialog.ShowOpen();
    return dialog.Filename();
}

} // namespace

void FrmMain::OpenClick() {
    const std::u16string path = AskTextFile(this, false);
    if (!path.empty())
        LoadFile(path);
}

void FrmMain::LoadFile(const std::u16string& path) {
    try {
        ReplaceSource(ReadTextFileAsIs(path));
    } catch (const FileError& error) {
        ShowFileError(error);
    }
}

void FrmMain::SaveClick() {
    const std::u16string path = AskTextFile(this, true);
    if (path.empty())
        return;
    try {
        WriteTextFile(path, QtText::TextOf(Text2), nullptr, true);
    } catch (const FileError& error) {
        ShowFileError(error);
    }
}

void FrmMain::SimpleMailTagClick() {
    const std::u16string address = QtText::FromQ(MsgBox::InputBox(this, WindowLook::Text(251)));
    if (!address.empty())
        PutMailTag(MailTag::Build(address, address));
}

void FrmMain::DetailedMailTagClick() {
    FrmMailAddr dialog(this);
    dialog.exec();
    if (!dialog.MailTag().empty())
        PutMailTag(dialog.MailTag());
}

void FrmMain::PutMailTag(const std::u16string& tag) {
    ReplaceSource(tag);
    Text2->clear();
    // Keeps the tag a tag and encodes the quoted address.
    if (!Check[0]->isChecked())
        Check[0]->setChecked(true);
    if (!Check[1]->isChecked())
        Check[1]->setChecked(true);
    if (MHtmlSub[3]->isChecked())
        ConvertClick();
}

void FrmMain::HelpClick() {
    if (!HelpFile::Open())
        ShowNotOpened(HelpFile::Path());
}

void FrmMain::ChoiceOfWorkClick() {
    const bool texts = !Text1->document()->isEmpty() || !Text2->document()->isEmpty();
    if (texts && MsgBox::Show(this, WindowLook::Text(101), QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Shown first, so that the program does not end with its last window.
    auto* launcher = new FrmMenu;
    launcher->setAttribute(Qt::WA_DeleteOnClose);
    launcher->show();
    close();
}

void FrmMain::ShowNotOpened(const std::u16string& page) {
    MsgBox::Show(this, WindowLook::Text(107).arg(QtText::ToQ(page)), QMessageBox::Warning);
}
