#include "EngineTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace EngineTest {

VentleCore MakeCore(const Options& options) {
    VentleCore core;
    core.EncodeType(options.encodeType);
    core.UseHexCode(options.useHexCode);
    core.OnlyConvertHTMLTagElements(options.onlyTagElements);
    core.NotConvertHTMLTag(options.notConvertTag);
    core.ConvertTwoByte(options.convertTwoByte);
    core.ConvertINQuotes(options.inQuotes);
    core.InsertBRTag(options.brTag);
    return core;
}

std::u16string Convert(const Options& options, const std::u16string& text) {
    VentleCore core = MakeCore(options);
    return core.ConvertStrings(text, u"");
}

namespace {

// The HTML 4.01 names of the codes 160 to 255, in code order (written out
// here on their own, so the engine's table is checked against them).
constexpr std::u16string_view latin1Names =
    u"nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr "
    u"deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 "
    u"frac34 iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc "
    u"Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash "
    u"Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig "
    u"ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc "
    u"otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";

std::optional<char16_t> NamedCode(std::u16string_view name) {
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

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The code of the reference at the front of text and its length.
std::optional<std::pair<char16_t, std::size_t>> Reference(std::u16string_view text) {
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

} // namespace

std::u16string DecodeReferences(std::u16string_view text, bool percent) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        if (const auto reference = Reference(text.substr(i))) {
            out += reference->first;
            i += reference->second;
        } else if (percent && text[i] == u'%' && i + 2 < text.size() &&
                   HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char16_t>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

namespace {

// Reads one JavaScript string body (the text between the quotes).
std::u16string Unescape(std::u16string_view body) {
    std::u16string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char16_t c = body[i];
        if (c == u'"' || c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            ADD_FAILURE() << "a character JavaScript cannot hold raw in a string: " << int(c);
        } else if (c == u'<' && i + 1 < body.size() && body[i + 1] == u'/') {
            ADD_FAILURE() << "\"</\" in a script string";
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == body.size()) {
            ADD_FAILURE() << "a string ends in a backslash";
            break;
        }
        switch (body[i]) {
        case u'\\':
        case u'/':
        case u'"':
        case u'\'':
            out += body[i];
            break;
        case u'r':
            out += u'\r';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'u': {
            int value = 0;
            for (std::size_t k = 1; k <= 4 && i + k < body.size(); ++k)
                value = value * 16 + HexValue(body[i + k]);
            out += static_cast<char16_t>(value);
            i += 4;
            break;
        }
        default:
            ADD_FAILURE() << "an escape the engine does not write: \\" << char(body[i]);
        }
    }
    return out;
}

} // namespace

std::u16string JoinDocumentWrites(std::u16string_view script) {
    constexpr std::u16string_view head = u"<script type=\"text/javascript\">\r\n<!--\r\n";
    constexpr std::u16string_view tail = u"//-->\r\n</script>";
    constexpr std::u16string_view open = u"document.write(\"";
    constexpr std::u16string_view close = u"\");\r\n";
    if (script.substr(0, head.size()) != head || script.size() < head.size() + tail.size() ||
        script.substr(script.size() - tail.size()) != tail) {
        ADD_FAILURE() << "not the script layout";
        return {};
    }
    std::u16string_view lines =
        script.substr(head.size(), script.size() - head.size() - tail.size());
    std::u16string joined;
    while (!lines.empty()) {
        const std::size_t end = lines.find(close);
        if (lines.substr(0, open.size()) != open || end == std::u16string_view::npos) {
            ADD_FAILURE() << "a line that is not a document.write call";
            return joined;
        }
        joined += Unescape(lines.substr(open.size(), end - open.size()));
        lines.remove_prefix(end + close.size());
    }
    return joined;
}

std::size_t Count(std::u16string_view text, std::u16string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::u16string_view::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace EngineTest
