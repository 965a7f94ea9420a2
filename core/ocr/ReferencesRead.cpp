#include "core/ocr/ReferencesRead.h"

#include "engine/CharRef.h"

#include <array>
#include <optional>

namespace {

// What browsers show for the references of the C1 codes 0x80 to 0x9F: the
// Windows-1252 characters; 0 where the code stays itself.
constexpr std::array<char16_t, 32> C1Characters = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

char32_t AsShown(char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    if (code >= 0x80 && code <= 0x9F && C1Characters[code - 0x80] != 0)
        return C1Characters[code - 0x80];
    return code;
}

struct Read {
    char32_t code;
    std::size_t length;
};

// "&#" and digits, or "&#x" and hex digits, at the front of text.
std::optional<Read> Numeric(std::u16string_view text) {
    const bool hex = text.size() > 2 && (text[2] == u'x' || text[2] == u'X');
    std::size_t at = hex ? 3 : 2;
    const std::size_t first = at;
    char32_t code = 0;
    for (int digit = 0; at < text.size() && (digit = DigitValue(text[at], hex)) >= 0; ++at)
        code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (at == first)
        return std::nullopt;
    if (at < text.size() && text[at] == u';')
        ++at;
    return Read{AsShown(code), at};
}

// "&", a name of HTML 4 and ";" at the front of text.
std::optional<Read> Named(std::u16string_view text) {
    const std::size_t end = text.find(u';');
    if (end == std::u16string_view::npos || end > CharRef::MaxLength)
        return std::nullopt;
    const std::u16string_view name = text.substr(1, end - 1);
    for (char16_t code = 0; code < 256; ++code)
        if (!name.empty() && CharRef::EntityName(code) == name)
            return Read{code, end + 1};
    return std::nullopt;
}

void Append(std::u16string& out, char32_t code) {
    if (code > 0xFFFF) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        code = 0xDC00 + (code & 0x3FF);
    }
    out += static_cast<char16_t>(code);
}

} // namespace

std::u16string ReferencesRead(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::u16string_view rest = text.substr(i);
        std::optional<Read> read;
        if (rest[0] == u'&' && rest.size() > 1)
            read = rest[1] == u'#' ? Numeric(rest) : Named(rest);
        if (!read) {
            out += text[i++];
            continue;
        }
        Append(out, read->code);
        i += read->length;
    }
    return out;
}
