// The engine's UTF-8 scan against its UTF-16 one: for any valid text, any
// options it takes and any seed, the UTF-8 result is the UTF-16 result's
// bytes, also when the text comes in parts cut anywhere between characters.
// And a text cut only where the engine calls a cut seamless, as it is read
// in parts of any length, converts to what one conversion makes of it.
#include "FuzzInput.h"
#include "core/text/Utf.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <vector>

namespace {

EngineOptions Choose(FuzzInput& input) {
    const std::uint8_t forms = input.Byte();
    const std::uint8_t flags = input.Byte();
    EngineOptions options;
    // The forms without a script: 0 to 2, 6 and 7.
    constexpr int scriptless[] = {0, 1, 2, 6, 7};
    options.encodeType = scriptless[forms % 5];
    options.useHexCode = static_cast<short>(forms / 5 % 4);
    options.onlyConvertHTMLTagElements = (flags & 1) != 0;
    options.notConvertHTMLTag = (flags & 2) != 0;
    options.convertINQuotes = (flags & 4) != 0;
    options.insertBRTag = (flags & 8) != 0;
    options.xhtml = (flags & 16) != 0;
    return options;
}

// The text with every lone surrogate made U+FFFD, which UTF-8 can hold.
std::u16string Valid(std::u16string_view text) {
    return Utf::FromUtf8(Utf::ToUtf8(text));
}

std::u8string AsUtf8(std::u16string_view text) {
    const std::string bytes = Utf::ToUtf8(text);
    return {bytes.begin(), bytes.end()};
}

// Where a part may end: between characters, never inside a CR LF, whose
// halves the engine reads as one line break.
bool IsCut(std::u16string_view text, std::size_t at) {
    if (at == 0 || at >= text.size())
        return false;
    if (text[at] >= 0xDC00 && text[at] <= 0xDFFF)
        return false;
    return !(text[at - 1] == u'\r' && text[at] == u'\n');
}

// The text converted as it comes in parts of the given length: each time,
// what waits is converted up to its last seamless cut, the rest at the end.
template <typename Unit, typename Convert>
void ConvertAtSeamlessCuts(const VentleCore& core, std::basic_string_view<Unit> text,
                           std::size_t partLength, const Convert& convert) {
    std::size_t from = 0;
    for (std::size_t read = 0; read < text.size();) {
        read = std::min(text.size(), read + partLength);
        const std::size_t cut = core.LastSeamlessCut(text.substr(from, read - from));
        convert(text.substr(from, cut));
        from += cut;
    }
    convert(text.substr(from));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const EngineOptions options = Choose(input);
    const std::uint32_t seed = input.Byte();
    const std::size_t cutEvery = input.Byte();
    const std::u16string text = Valid(input.Text());

    Random::FixedSeed fixed(seed);
    VentleCore wide(options);
    std::u16string expected;
    wide.ConvertStrings(text, u"", [&expected](std::u16string_view part) { expected += part; });

    fixed.Restart();
    VentleCore narrow(options);
    Require(narrow.ConvertsUtf8(), "the engine takes these options in UTF-8");
    std::u8string bytes;
    const VentleCore::Utf8Sink take = [&bytes](std::u8string_view part) { bytes += part; };
    narrow.ConvertUtf8(AsUtf8(text), take);
    if (bytes != AsUtf8(expected)) {
        PrintText("input", text);
        PrintText("UTF-16 scan", expected);
        PrintText("UTF-8 scan",
                  Utf::FromUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    }
    Require(bytes == AsUtf8(expected), "the UTF-8 scan gives the UTF-16 scan's bytes");

    const std::size_t partLength = 1 + cutEvery;
    fixed.Restart();
    VentleCore seamlessWide(options);
    std::u16string wideSeamless;
    ConvertAtSeamlessCuts(seamlessWide, std::u16string_view(text), partLength,
                          [&](std::u16string_view part) {
                              seamlessWide.ConvertStrings(
                                  part, u"", [&](std::u16string_view out) { wideSeamless += out; });
                          });
    if (wideSeamless != expected) {
        PrintText("input", text);
        PrintText("one conversion", expected);
        PrintText("cut where seamless", wideSeamless);
    }
    Require(wideSeamless == expected, "UTF-16 text cut where seamless converts as one");
    fixed.Restart();
    VentleCore seamlessNarrow(options);
    const std::u8string whole = AsUtf8(text);
    std::u8string narrowSeamless;
    ConvertAtSeamlessCuts(seamlessNarrow, std::u8string_view(whole), partLength,
                          [&](std::u8string_view part) {
                              seamlessNarrow.ConvertUtf8(
                                  part, [&](std::u8string_view out) { narrowSeamless += out; });
                          });
    Require(narrowSeamless == bytes, "UTF-8 text cut where seamless converts as one");

    // In parts, each scan carries its state over from one part to the next.
    if (cutEvery == 0)
        return 0;
    fixed.Restart();
    VentleCore widePieces(options);
    std::u16string wideParts;
    std::vector<std::u16string_view> parts;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.size(), start + cutEvery);
        while (end < text.size() && !IsCut(text, end))
            ++end;
        parts.push_back(std::u16string_view(text).substr(start, end - start));
        start = end;
    }
    for (const std::u16string_view part : parts)
        widePieces.ConvertStrings(part, u"",
                                  [&wideParts](std::u16string_view out) { wideParts += out; });
    fixed.Restart();
    VentleCore narrowPieces(options);
    bytes.clear();
    for (const std::u16string_view part : parts)
        narrowPieces.ConvertUtf8(AsUtf8(part), take);
    Require(bytes == AsUtf8(wideParts), "in parts, the UTF-8 scan gives the UTF-16 scan's bytes");
    return 0;
}
