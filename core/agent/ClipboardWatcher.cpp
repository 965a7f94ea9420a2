#include "core/agent/ClipboardWatcher.h"

#include "core/ocr/cOCREngine.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "engine/VentleCore.h"

#include <cstdio>
#include <exception>

namespace {

const char16_t* BoolText(bool value) {
    return value ? u"True" : u"False";
}

// A tick or an answer runs from the event loop: whatever fails in it (an
// unreadable dictionary, a code page the engine cannot handle, memory) must
// not end the agent. It is reported, and the clipboard stays as it was.
template <typename Step, typename Result> Result Guarded(Step step, Result onFailure) {
    try {
        return step();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Ventle: the clipboard agent: %s\n", failure.what());
        return onFailure;
    }
}

} // namespace

ClipboardWatcher::ClipboardWatcher(Desktop& clipboard, Converter convert)
    : clipboard_(clipboard), convert_(std::move(convert)) {}

void ClipboardWatcher::Load() {
    enabled_ = {ReadSettingBool(Keys::AgentEnabled)};
    autoConvert_ = {ReadSettingBool(Keys::AgentAutoConvert)};
    ocrMode_ = {ReadSettingBool(Keys::AgentOCRMode)};
}

void ClipboardWatcher::Save() const {
    const std::pair<const SettingKey&, const Switch&> switches[] = {
        {Keys::AgentEnabled, enabled_},
        {Keys::AgentAutoConvert, autoConvert_},
        {Keys::AgentOCRMode, ocrMode_},
    };
    for (const auto& [key, state] : switches)
        if (state.changed)
            WriteSetting(key, BoolText(state.value));
}

ClipboardWatcher::Notice ClipboardWatcher::Tick() {
    if (!enabled_.value)
        return Notice::Unchanged;
    return Guarded([this] { return autoConvert_.value ? TickAutoConvert() : TickPrompt(); },
                   Notice::Unchanged);
}

ClipboardWatcher::Notice ClipboardWatcher::TickAutoConvert() {
    const std::optional<std::u16string> text = clipboard_.ClipboardText();
    if (!text || *text == lastClipboardText_)
        return Notice::Unchanged;
    // Taken in first: a text that fails to convert is not tried every second.
    lastClipboardText_ = *text;
    if (HoldsAddress(*text))
        lastClipboardText_ = Replace(*text, false);
    return Notice::Unchanged;
}

ClipboardWatcher::Notice ClipboardWatcher::TickPrompt() {
    const std::optional<std::u16string> text = clipboard_.ClipboardText();
    if (noticeShown_) {
        if (text && *text == lastClipboardText_)
            return Notice::Unchanged;
        // The new text is taken in at the next tick.
        noticeShown_ = false;
        return Notice::Hide;
    }
    if (!text) {
        lastClipboardText_.clear();
        return Notice::Unchanged;
    }
    if (*text == lastClipboardText_)
        return Notice::Unchanged;
    lastClipboardText_ = *text;
    if (!HoldsAddress(*text))
        return Notice::Unchanged;
    noticeShown_ = true;
    noticedText_ = *text;
    return Notice::Show;
}

bool ClipboardWatcher::Answer(bool yes) {
    noticeShown_ = false;
    if (!yes)
        return true;
    return Guarded(
        [this] {
            // The user may have copied something else while the notice was
            // up, or always-convert mode may have converted the text meanwhile.
            const std::optional<std::u16string> text = clipboard_.ClipboardText();
            if (text && *text == noticedText_)
                lastClipboardText_ = Replace(*text, ocrMode_.value);
            return true;
        },
        false);
}

bool ClipboardWatcher::HoldsAddress(const std::u16string& text) {
    return !search_.SearchMailAddress(text).empty();
}

std::u16string ClipboardWatcher::Replace(const std::u16string& text, bool ocr) {
    const std::u16string converted = convert_(text, ocr);
    return clipboard_.SetClipboardText(converted) ? converted : text;
}

std::u16string ClipboardWatcher::ConvertWithSettings(const std::u16string& text, bool ocr) {
    std::u16string source = text;
    if (ocr) {
        try {
            cOCREngine().Execute_OCR_step(source, source);
        } catch (const FileError&) {
            // The custom strings file cannot be read: the agent, which has
            // no one to tell, encodes the text without look-alikes.
            source = text;
        }
    }
    VentleCore core(
        EnginePresets::Clipboard(static_cast<int>(ReadSettingNumber(Keys::EncodeTypeAgent)),
                                 static_cast<short>(ReadSettingNumber(Keys::UseHexCodeAgent)),
                                 ReadSettingBool(Keys::ConvertTwoByteWord)),
        CodePage::ProgramTwoByteRule());
    return core.ConvertStrings(source, u"");
}
