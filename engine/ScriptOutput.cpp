#include "engine/ScriptOutput.h"

#include "engine/Random.h"

#include <array>

namespace ScriptOutput {
namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The length of the next piece from pos on: drawn from 1 to longest, all that
// is left once the draw reaches it. A piece never ends between the two halves
// of a surrogate pair, which no file encoding could hold apart.
std::size_t NextPieceLength(std::u16string_view text, std::size_t pos, std::size_t longest) {
    std::size_t length = longest == 0 ? 1 : 1 + Random::Below(static_cast<int>(longest));
    const std::size_t left = text.size() - pos;
    if (length >= left)
        return left;
    if (IsHighSurrogate(text[pos + length - 1]) && IsLowSurrogate(text[pos + length]))
        ++length;
    return length;
}

// How the character at i is written inside a script string; empty when it
// stands as it is.
std::u16string_view EscapeAt(std::u16string_view piece, std::size_t i) {
    switch (piece[i]) {
    case u'\\':
        return u"\\\\";
    case u'\r':
        return u"\\r";
    case u'\n':
        return u"\\n";
    case 0x2028:
        return u"\\u2028";
    case 0x2029:
        return u"\\u2029";
    case u'/':
        return i > 0 && piece[i - 1] == u'<' ? u"\\/" : u"";
    }
    return {};
}

// The characters EscapeAt may change, found with one table look-up: most
// characters pass without its switch.
constexpr std::array<bool, 128> asciiEscaped = [] {
    std::array<bool, 128> escaped{};
    for (char16_t c : std::u16string_view(u"\\\r\n/"))
        escaped[c] = true;
    return escaped;
}();

bool MayNeedEscape(char16_t c) {
    return c < asciiEscaped.size() ? asciiEscaped[c] : c == 0x2028 || c == 0x2029;
}

} // namespace

std::size_t HalfToEven(std::size_t n) {
    const std::size_t half = n / 2;
    const bool roundUp = n % 2 == 1 && half % 2 == 1;
    return roundUp ? half + 1 : half;
}

void AppendEscaped(std::u16string_view piece, std::u16string& out) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (!MayNeedEscape(piece[i]))
            continue;
        const std::u16string_view escape = EscapeAt(piece, i);
        if (escape.empty())
            continue;
        out += piece.substr(runStart, i - runStart);
        out += escape;
        runStart = i + 1;
    }
    out += piece.substr(runStart);
}

void AppendScript(std::u16string_view converted, std::u16string& out) {
    out += u"<script type=\"text/javascript\">\r\n<!--\r\n";
    const std::size_t longest = HalfToEven(converted.size());
    std::size_t pos = 0;
    do {
        const std::size_t length = NextPieceLength(converted, pos, longest);
        out += u"document.write(\"";
        AppendEscaped(converted.substr(pos, length), out);
        out += u"\");\r\n";
        pos += length;
    } while (pos < converted.size());
    out += u"//-->\r\n</script>";
}

} // namespace ScriptOutput
