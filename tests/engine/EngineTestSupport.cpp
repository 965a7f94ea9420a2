#include "EngineTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace EngineTest {

std::u16string Convert(const Options& options, const std::u16string& text) {
    VentleCore core(options);
    return core.ConvertStrings(text, u"");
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
                value = value * 16 + HtmlDecode::Detail::HexValue(body[i + k]);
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
