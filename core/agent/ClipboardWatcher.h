#pragma once

#include "core/desktop/Desktop.h"
#include "core/ocr/cSearchMA.h"

#include <functional>
#include <string>

// The decisions of the clipboard agent, without a window: once a second it
// looks at the clipboard's text and, when a text it has not seen holds an
// address, asks whether to convert it (the notice) or converts it at once.
// The window shows the notice and hands the answers back; the clipboard and
// the conversion are passed in.
class ClipboardWatcher {
public:
    // The text converted for the clipboard; ocr runs the look-alike defence first.
    using Converter = std::function<std::u16string(const std::u16string& text, bool ocr)>;
    // What the notice has to do after a tick.
    enum class Notice { Unchanged, Show, Hide };

    ClipboardWatcher(Desktop& clipboard, Converter convert);

    // The agent's three switches. A change takes effect at the next tick or
    // answer; Save writes only the switches changed since Load.
    bool Enabled() const { return enabled_.value; }
    void Enabled(bool value) { enabled_.Set(value); }
    bool AutoConvert() const { return autoConvert_.value; }
    void AutoConvert(bool value) { autoConvert_.Set(value); }
    bool EnableOCRMode() const { return ocrMode_.value; }
    void EnableOCRMode(bool value) { ocrMode_.Set(value); }

    // Reads the switches from "Setting.Agent".
    void Load();
    // Writes the switches changed during this agent's life, so that another
    // process's change of the others is kept.
    void Save() const;

    // One look at the clipboard (the timer's tick). Nothing while disabled.
    // A failure leaves the clipboard as it was and the agent running.
    Notice Tick();
    // The notice's answer; the notice is to hide afterwards. Yes converts the
    // text the notice was raised for, and only while the clipboard still
    // holds it. False when the conversion failed (the clipboard is unchanged).
    bool Answer(bool yes);

    bool NoticeShown() const { return noticeShown_; }

    // The real conversion: the engine with the options the main window saves
    // ("Setting.Main"), read afresh, after the look-alike defence when asked.
    static std::u16string ConvertWithSettings(const std::u16string& text, bool ocr);

private:
    struct Switch {
        bool value = false;
        bool changed = false;
        void Set(bool v) {
            value = v;
            changed = true;
        }
    };

    Notice TickAutoConvert();
    Notice TickPrompt();
    bool HoldsAddress(const std::u16string& text);
    // Converts text onto the clipboard; the text now on it, or the given one
    // when the clipboard did not take the conversion.
    std::u16string Replace(const std::u16string& text, bool ocr);

    Desktop& clipboard_;
    Converter convert_;
    Switch enabled_{true};
    Switch autoConvert_;
    Switch ocrMode_;
    std::u16string lastClipboardText_;
    bool noticeShown_ = false;
    std::u16string noticedText_; // the text the notice was raised for
    cSearchMA search_;
};
