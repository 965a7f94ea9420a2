// The engine on any text with any options: no crash, no sanitizer report, the
// streamed form gives what the string form gives, and in the forms without a
// script a browser reads back the text it was given.
#include "FuzzInput.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"
#include "tests/support/HtmlDecode.h"

namespace {

EngineOptions Choose(FuzzInput& input) {
    const std::uint8_t forms = input.Byte();
    const std::uint8_t flags = input.Byte();
    EngineOptions options;
    options.encodeType = forms % 6;
    options.useHexCode = static_cast<short>(forms / 6 % 4);
    options.onlyConvertHTMLTagElements = (flags & 1) != 0;
    options.notConvertHTMLTag = (flags & 2) != 0;
    options.convertTwoByte = (flags & 4) != 0;
    options.convertINQuotes = (flags & 8) != 0;
    options.insertBRTag = (flags & 16) != 0;
    return options;
}

// What a browser reads from the output of a form without a script is what it
// read from the input: the text itself, or with the markup kept, the text
// with its references decoded. A "%" of the input could not be told from a
// percent escape of the engine's, so such inputs are only read for references.
void CheckDecodes(const EngineOptions& options, const std::u16string& text,
                  const std::u16string& out) {
    if (options.encodeType > 2 || options.insertBRTag)
        return;
    const bool markup = options.notConvertHTMLTag || options.onlyConvertHTMLTagElements;
    const bool percent = options.useHexCode == 1 || options.useHexCode == 3;
    if (percent && text.find(u'%') != std::u16string::npos)
        return;
    const std::u16string expected = markup ? HtmlDecode::DecodeReferences(text, false) : text;
    const std::u16string read = HtmlDecode::DecodeReferences(out, percent);
    if (read != expected) {
        PrintText("input", text);
        PrintText("output", out);
        PrintText("read back", read);
        PrintText("expected", expected);
    }
    Require(read == expected, "a browser reads the input back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const EngineOptions options = Choose(input);
    const std::uint32_t seed = input.Byte();
    const std::u16string text = input.Text();
    const std::u16string noScript = input.Text();

    Random::FixedSeed fixed(seed);
    VentleCore core(options);
    const std::u16string out = core.ConvertStrings(text, noScript);

    fixed.Restart();
    VentleCore streaming(options);
    std::u16string streamed;
    streaming.ConvertStrings(text, noScript,
                             [&streamed](std::u16string_view part) { streamed += part; });
    Require(streamed == out, "the streamed form gives the string form");

    CheckDecodes(options, text, out);
    return 0;
}
