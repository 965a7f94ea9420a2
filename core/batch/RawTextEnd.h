#pragma once

#include <cstddef>
#include <string_view>

// Where the raw text a start tag opens comes to its end, read the same way
// on a page's UTF-16 text and on its UTF-8 bytes.
namespace HtmlPlaces {

// Whether text starts with the markup characters ascii.
inline bool StartsWithAscii(std::string_view text, std::string_view ascii) {
    return text.starts_with(ascii);
}
inline bool StartsWithAscii(std::u16string_view text, std::string_view ascii) {
    if (text.size() < ascii.size())
        return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (text[i] != static_cast<unsigned char>(ascii[i]))
            return false;
    return true;
}

// Both take the tag name test that suits their code units: isTag(text, name)
// tells whether text starts with the tag name name (in small letters).

// Where the end tag of the element called name starts (or the end of the page).
template <typename Unit, typename IsTag>
std::size_t EndTagAt(std::basic_string_view<Unit> page, std::size_t from, std::u16string_view name,
                     IsTag isTag) {
    const Unit endOpen[] = {u'<', u'/'};
    const std::basic_string_view<Unit> open(endOpen, 2);
    for (std::size_t at = page.find(open, from); at != page.npos; at = page.find(open, at + 1))
        if (isTag(page.substr(at + 2), name))
            return at;
    return page.size();
}

// The end of a script's text, following the escaped states in which "<!--"
// and a nested "<script>" hide a "</script>".
template <typename Unit, typename IsTag>
std::size_t ScriptEnd(std::basic_string_view<Unit> page, std::size_t from, IsTag isTag) {
    enum { Data, Escaped, DoubleEscaped } state = Data;
    int dashes = 0;
    for (std::size_t i = from; i < page.size(); ++i) {
        const std::basic_string_view<Unit> rest = page.substr(i);
        const bool endTag = StartsWithAscii(rest, "</") && isTag(rest.substr(2), u"script");
        if (state != DoubleEscaped && endTag)
            return i;
        if (state == Data) {
            if (StartsWithAscii(rest, "<!--")) {
                state = Escaped;
                dashes = 2;
                i += 3;
            }
            continue;
        }
        if (StartsWithAscii(rest, "-")) {
            ++dashes;
            continue;
        }
        if (StartsWithAscii(rest, ">") && dashes >= 2) {
            state = Data;
        } else if (state == Escaped && StartsWithAscii(rest, "<") &&
                   isTag(rest.substr(1), u"script")) {
            state = DoubleEscaped;
            i += 6;
        } else if (state == DoubleEscaped && endTag) {
            state = Escaped;
            i += 7;
        }
        dashes = 0;
    }
    return page.size();
}

} // namespace HtmlPlaces
