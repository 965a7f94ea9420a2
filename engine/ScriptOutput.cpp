#include "engine/ScriptOutput.h"

#include "engine/Random.h"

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

} // namespace

std::size_t HalfToEven(std::size_t n) {
    const std::size_t half = n / 2;
    const bool roundUp = n % 2 == 1 && half % 2 == 1;
    return roundUp ? half + 1 : half;
}

void AppendEscaped(std::u16string_view piece, std::u16string& out) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i];
        switch (c) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case 0x2028:
            out += u"\\u2028";
            break;
        case 0x2029:
            out += u"\\u2029";
            break;
        case u'/':
            out += i > 0 && piece[i - 1] == u'<' ? u"\\/" : u"/";
            break;
        default:
            out += c;
        }
    }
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
