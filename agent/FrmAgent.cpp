#include "agent/FrmAgent.h"

#include "agent/FrmAgentSub.h"
#include "core/batch/BatchOptions.h"
#include "core/batch/MailAddressFile.h"
#include "core/settings/Settings.h"
#include "core/text/FileError.h"
#include "engine/EngineOptions.h"
#include "ui/common/WindowLook.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

// The window manager must not place the notice, and only X11 lets a window
// be moved pixel by pixel; elsewhere it shows without the slide.
bool CanSlide() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") ||
           QGuiApplication::platformName() == QStringLiteral("offscreen");
}

} // namespace

FrmAgent::FrmAgent(Desktop& desktop, ClipboardWatcher::Converter convert)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      Pic(new QFrame), Lbl(new QLabel), desktop_(desktop), watcher_(desktop, std::move(convert)) {
    setObjectName(QStringLiteral("FrmAgent"));
    setWindowTitle(QStringLiteral("Ventle.FrmAgent"));
    // Shown without taking the keyboard from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(Px(2415), Px(1605));

    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedHeight(Px(135));
    // The colour of an active window's caption: a thin bar along the top.
    Pic->setStyleSheet(QStringLiteral("background-color: palette(highlight);"));
    Lbl->setObjectName(QStringLiteral("Lbl"));
    Lbl->setWordWrap(true);
    Lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lbl->setMinimumSize(Px(2300), Px(1050));
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Cmd[i] = new QPushButton(WindowLook::Text(402 + i));
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
        Cmd[i]->setMinimumSize(Px(1050), Px(310));
        Cmd[i]->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(Cmd[i]);
        connect(Cmd[i], &QPushButton::clicked, this, [this, i] { AnswerWith(i == 0); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 4);
    layout->addWidget(Pic);
    layout->addWidget(Lbl, 1);
    layout->addLayout(buttons);
    WindowLook::ApplyFont(this);
    SetNotice();

    watcher_.Load();
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, &FrmAgent::Tick);
    if (watcher_.Enabled())
        Timer.start();
    // However the agent ends (the menu, a signal, the session), it saves.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FrmAgent::Unload);
    sub_ = std::make_unique<FrmAgentSub>(*this, desktop);
    // Once the loop runs, as the first thing the agent shows.
    if (!CopiesWord().isEmpty())
        QTimer::singleShot(0, this, &FrmAgent::ShowCopiesNotice);
}

FrmAgent::~FrmAgent() = default;

std::u16string FrmAgent::Convert(const std::u16string& text, bool ocr) {
    const int form = static_cast<int>(ReadSettingNumber(Keys::EncodeTypeAgent));
    if (!HasHiddenDecoys(form))
        return ClipboardWatcher::ConvertWithSettings(text, ocr);
    const short hexCode = static_cast<short>(ReadSettingNumber(Keys::UseHexCodeAgent));
    const auto converted = [&](bool lookAlikes) {
        return WithDecoysAround(
            text, BatchOptionsOf(AppSettings(), lookAlikes, form, hexCode),
            EnginePresets::Clipboard(CharacterForm(form), hexCode,
                                     ReadSettingBool(Keys::ConvertTwoByteWord)));
    };
    try {
        return converted(ocr);
    } catch (const FileError&) {
        // As the watcher's own: a look-alike file that cannot be read leaves
        // the text without look-alikes.
        return converted(false);
    }
}

void FrmAgent::Enabled(bool value) {
    watcher_.Enabled(value);
    value ? Timer.start() : Timer.stop();
}

void FrmAgent::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer.stop();
    watcher_.Save();
}

void FrmAgent::Tick() {
    switch (watcher_.Tick()) {
    case ClipboardWatcher::Notice::Show:
        ShowNotice();
        break;
    case ClipboardWatcher::Notice::Hide:
        // The word about the tray stays until it is answered.
        if (question_)
            HideNotice();
        break;
    case ClipboardWatcher::Notice::Unchanged:
        break;
    }
}

void FrmAgent::AnswerWith(bool yes) {
    if (question_)
        watcher_.Answer(yes);
    HideNotice();
}

void FrmAgent::SetNotice(const QString& word) {
    question_ = word.isEmpty();
    Lbl->setText(question_ ? WindowLook::Lines(401) : word);
    Cmd[0]->setText(WindowLook::Text(question_ ? 402 : 80));
    Cmd[1]->setVisible(question_);
    // A word is longer than the question: it wraps at twice its width.
    Lbl->setMinimumWidth(question_ ? Px(2300) : 2 * Px(2300));
    adjustSize();
    move(HiddenPlace());
}

QPoint FrmAgent::HiddenPlace() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    return {area.right() + 1 - width(), area.bottom() + 1};
}

// The slide does not hand control to the event loop: no tick and no click
// is handled in the middle of it.
void FrmAgent::Slide(int step) {
    if (!CanSlide()) {
        move(pos() + QPoint(0, step * height()));
        return;
    }
    for (int moved = 0; moved < height(); ++moved) {
        move(pos() + QPoint(0, step));
        repaint();
    }
}

void FrmAgent::ShowNotice() {
    if (!question_)
        SetNotice();
    SlideUp();
}

QString FrmAgent::CopiesWord() const {
    return desktop_.EveryCopySeen() ? QString() : WindowLook::Lines(410);
}

void FrmAgent::ShowNoTrayNotice() {
    const QString copies = CopiesWord();
    ShowWord(WindowLook::Lines(409) + (copies.isEmpty() ? QString() : u'\n' + copies));
}

void FrmAgent::ShowCopiesNotice() {
    const QString copies = CopiesWord();
    if (!copies.isEmpty())
        ShowWord(copies);
}

void FrmAgent::ShowWord(const QString& word) {
    HideNotice();
    SetNotice(word);
    SlideUp();
}

void FrmAgent::SlideUp() {
    // The work area may have changed since the last notice (another monitor,
    // another resolution): both coordinates are taken afresh.
    move(HiddenPlace());
    show();
    Slide(-1);
    raise();
}

void FrmAgent::HideNotice() {
    if (!isVisible())
        return;
    Slide(+1);
    hide();
    move(HiddenPlace());
}
