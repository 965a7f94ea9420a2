// The engine on any text with any options: no crash, no sanitizer report, the
// streamed form gives what the string form gives, and in the forms without a
// script a browser reads back the text it was given.
#include "FuzzInput.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"
#include "tests/support/HtmlDecode.h"

namespace {

struct Choices {
    int encodeType;
    short useHexCode;
    bool onlyTagElements;
    bool notConvertTag;
    bool convertTwoByte;
    bool inQuotes;
    bool brTag;
    bool noScript;
};

Choices Choose(FuzzInput& input) {
    const std::uint8_t forms = input.Byte();
    const std::uint8_t flags = input.Byte();
    return {forms % 6,         static_cast<short>(forms / 6 % 4),
            (flags & 1) != 0,  (flags & 2) != 0,
            (flags & 4) != 0,  (flags & 8) != 0,
            (flags & 16) != 0, (flags & 32) != 0};
}

VentleCore MakeCore(const Choices& choices) {
    VentleCore core;
    core.EncodeType(choices.encodeType);
    core.UseHexCode(choices.useHexCode);
    core.OnlyConvertHTMLTagElements(choices.onlyTagElements);
    core.NotConvertHTMLTag(choices.notConvertTag);
    core.ConvertTwoByte(choices.convertTwoByte);
    core.ConvertINQuotes(choices.inQuotes);
    core.InsertBRTag(choices.brTag);
    return core;
}

// What a browser reads from the output of a form without a script is what it
// read from the input: the text itself, or with the markup kept, the text
// with its references decoded. A "%" of the input could not be told from a
// percent escape of the engine's, so such inputs are only read for references.
void CheckDecodes(const Choices& choices, const std::u16string& text, const std::u16string& out) {
    if (choices.encodeType > 2 || choices.brTag)
        return;
    const bool markup = choices.notConvertTag || choices.onlyTagElements;
    const bool percent = choices.useHexCode == 1 || choices.useHexCode == 3;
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
    const Choices choices = Choose(input);
    const std::uint32_t seed = input.Byte();
    const std::u16string text = input.Text();
    const std::u16string noScript = choices.noScript ? input.Text() : u"";

    Random::Seed(seed);
    VentleCore core = MakeCore(choices);
    const std::u16string out = core.ConvertStrings(text, noScript);

    Random::Seed(seed);
    VentleCore streaming = MakeCore(choices);
    std::u16string streamed;
    streaming.ConvertStrings(text, noScript,
                             [&streamed](std::u16string_view part) { streamed += part; });
    Require(streamed == out, "the streamed form gives the string form");

    CheckDecodes(choices, text, out);
    return 0;
}
