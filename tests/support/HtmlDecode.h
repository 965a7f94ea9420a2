#pragma once

// What a browser reads from the engine's output, for the tests of the engine
// and of the processors: character references (and, where asked, the percent
// escapes of link targets) decoded.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace HtmlDecode {

namespace Detail {

// The HTML 4.01 names of the codes 160 to 255, in code order (written out
// here on their own, so the engine's table is checked against them).
inline constexpr std::u16string_view latin1Names =
    u"nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr "
    u"deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 "
    u"frac34 iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc "
    u"Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash "
    u"Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig "
    u"ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc "
    u"otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";

inline std::optional<char16_t> NamedCode(std::u16string_view name) {
    if (name == u"quot")
        return 34;
    if (name == u"amp")
        return 38;
    if (name == u"lt")
        return 60;
    if (name == u"gt")
        return 62;
    char16_t code = 160;
    for (std::size_t start = 0; start < latin1Names.size(); ++code) {
        std::size_t end = latin1Names.find(u' ', start);
        if (end == std::u16string_view::npos)
            end = latin1Names.size();
        if (latin1Names.substr(start, end - start) == name)
            return code;
        start = end + 1;
    }
    return std::nullopt;
}

inline int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The code of the reference at the front of text and its length.
inline std::optional<std::pair<char16_t, std::size_t>> Reference(std::u16string_view text) {
    const std::size_t semicolon = text.find(u';');
    if (text.size() < 3 || text[0] != u'&' || semicolon == std::u16string_view::npos ||
        semicolon > 12)
        return std::nullopt;
    const std::u16string_view body = text.substr(1, semicolon - 1);
    if (body.empty())
        return std::nullopt;
    if (body[0] != u'#') {
        const auto code = NamedCode(body);
        if (!code)
            return std::nullopt;
        return std::pair{*code, semicolon + 1};
    }
    const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    const std::u16string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return std::nullopt;
    unsigned long value = 0;
    for (char16_t c : digits) {
        const int digit = HexValue(c);
        if (digit < 0 || (!hex && digit > 9))
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (value > 0xFFFF)
        return std::nullopt;
    return std::pair{static_cast<char16_t>(value), semicolon + 1};
}

// The code of the percent escape at the front of text.
inline std::optional<char16_t> PercentEscape(std::u16string_view text) {
    if (text.size() < 3 || text[0] != u'%' || HexValue(text[1]) < 0 || HexValue(text[2]) < 0)
        return std::nullopt;
    return static_cast<char16_t>(HexValue(text[1]) * 16 + HexValue(text[2]));
}

inline std::u16string Decode(std::u16string_view text, bool references, bool percent) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::u16string_view rest = text.substr(i);
        if (const auto reference = references ? Reference(rest) : std::nullopt) {
            out += reference->first;
            i += reference->second;
        } else if (const auto escape = percent ? PercentEscape(rest) : std::nullopt) {
            out += *escape;
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace Detail

// Character references decoded; with percent, the percent escapes too.
inline std::u16string DecodeReferences(std::u16string_view text, bool percent) {
    return Detail::Decode(text, true, percent);
}

// Only the percent escapes ("%" and two hexadecimal digits) decoded.
inline std::u16string DecodePercent(std::u16string_view text) {
    return Detail::Decode(text, false, true);
}

} // namespace HtmlDecode
