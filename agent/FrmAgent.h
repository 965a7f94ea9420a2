#pragma once

#include "core/agent/ClipboardWatcher.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class FrmAgentSub;
class QFrame;
class QLabel;
class QPushButton;

// The clipboard agent's window: the notice that slides up at the
// bottom-right corner of the work area and asks whether to convert the
// copied text. It owns the agent's timer and switches (the watcher), loads
// the tray host, and saves the switches when the agent ends. Its title
// "Ventle.FrmAgent" is never shown.
class FrmAgent : public QWidget {
    Q_OBJECT

public:
    // Loads the agent: switches from the settings, the timer, the tray host.
    explicit FrmAgent(Desktop& desktop = Desktop::Current(),
                      ClipboardWatcher::Converter convert = FrmAgent::Convert);
    ~FrmAgent() override;

    // The agent's conversion: the watcher's, and in the forms with hidden
    // decoys the text as the main window converts one with its markup kept.
    static std::u16string Convert(const std::u16string& text, bool ocr);

    // The agent's three switches, as the tray menu sets them.
    bool Enabled() const { return watcher_.Enabled(); }
    void Enabled(bool value);
    bool AutoConvert() const { return watcher_.AutoConvert(); }
    void AutoConvert(bool value) { watcher_.AutoConvert(value); }
    bool EnableOCRMode() const { return watcher_.EnableOCRMode(); }
    void EnableOCRMode(bool value) { watcher_.EnableOCRMode(value); }

    // Ends the agent: saves the switches changed here; once only.
    void Unload();
    // One look at the clipboard, as the timer does it every second.
    void Tick();

    // The question about a copied address.
    void ShowNotice();
    // Once, where the desktop has no notification area: the agent runs
    // without an icon, and how to quit it; and which copies it cannot see
    // when not every copy reaches it. OK hides it.
    void ShowNoTrayNotice();
    // Once at the start, when not every copy reaches the agent (a Wayland
    // compositor without data-control): which copies it sees. OK hides it.
    void ShowCopiesNotice();
    void HideNotice();

    QFrame* Pic;
    QLabel* Lbl;
    std::array<QPushButton*, 2> Cmd{};
    QTimer Timer;
    FrmAgentSub* Sub() const { return sub_.get(); }

private:
    void AnswerWith(bool yes);
    // The corner of the work area the notice slides from: right edge on the
    // work area's right edge, top on its bottom edge (below the visible area).
    QPoint HiddenPlace() const;
    void Slide(int step);
    // The notice's text and buttons: the question when word is empty, else
    // the word with OK.
    void SetNotice(const QString& word = {});
    void ShowWord(const QString& word);
    // What the agent cannot see, empty when it sees every copy.
    QString CopiesWord() const;
    void SlideUp();

    Desktop& desktop_;
    ClipboardWatcher watcher_;
    std::unique_ptr<FrmAgentSub> sub_;
    bool unloaded_ = false;
    bool question_ = true;
};
