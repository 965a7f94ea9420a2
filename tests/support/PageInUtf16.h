#pragma once

// The whole-page encoding of a page of less than a megabyte done the way it
// was before the engine read UTF-8 itself: the page decoded to UTF-16, the
// engine's UTF-16 scan, the result encoded back as the page was stored. The
// caller fixes the seed, as the encoder then does not draw one, and passes
// how the page is read and what tells an XHTML page (BatchFiles').

#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "engine/VentleCore.h"

#include <string>
#include <string_view>

namespace pagetest {

using XhtmlTest = bool (*)(const std::u16string& path, std::u16string_view text);

inline void EncodeInUtf16(const std::u16string& source, const std::u16string& destination,
                          const PageReading& reading, XhtmlTest isXhtml) {
    TextFormat format;
    const std::u16string text = ReadPageFile(source, reading, &format);
    if (text.empty()) {
        CopyFileContents(source, destination);
        return;
    }
    EngineOptions options = EnginePresets::WholePage;
    options.xhtml = isXhtml(source, text);
    VentleCore core(options, CodePage::ProgramTwoByteRule());
    WriteTextFile(destination, core.ConvertStrings(text, u""), &format, true);
}

} // namespace pagetest
