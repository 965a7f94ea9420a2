#pragma once

#include <cstdint>
#include <string_view>

// How the HTML tokenizer reads what follows the start tag of an HTML element
// (not of svg or math), as a browser's tree builder switches it: the one
// table of these elements that the engine's scanner and the page's places
// (core/batch/HtmlPlaces) both read.
enum class ElementContent : std::uint8_t {
    Markup,     // tags and text, as everywhere else
    RcData,     // text up to the end tag, references decoded: title, textarea
    RawText,    // text up to the end tag as it stands: style, xmp, iframe, noembed, noframes
    ScriptData, // a script's text, with its own escapes, up to its end tag
    PlainText,  // text to the end of the page: plaintext
};

// An element's content and its name as the table holds it, which lasts as
// long as the program.
struct ElementReading {
    ElementContent content = ElementContent::Markup;
    std::u16string_view name;
};

// How the element of this lower-case tag name is read. Most names are told
// apart by their first letter alone.
constexpr ElementReading ReadingOf(std::u16string_view name) {
    using namespace std::string_view_literals;
    constexpr ElementReading markup{};
    const auto either = [&](std::u16string_view one, ElementContent content) {
        return name == one ? ElementReading{content, one} : markup;
    };
    if (name.size() < 3 || name.size() > 9)
        return markup;
    switch (name[0]) {
    case u's':
        return name == u"script"sv ? ElementReading{ElementContent::ScriptData, u"script"sv}
                                   : either(u"style"sv, ElementContent::RawText);
    case u'x':
        return either(u"xmp"sv, ElementContent::RawText);
    case u'i':
        return either(u"iframe"sv, ElementContent::RawText);
    case u'n':
        return name == u"noembed"sv ? ElementReading{ElementContent::RawText, u"noembed"sv}
                                    : either(u"noframes"sv, ElementContent::RawText);
    case u't':
        return name == u"title"sv ? ElementReading{ElementContent::RcData, u"title"sv}
                                  : either(u"textarea"sv, ElementContent::RcData);
    case u'p':
        return either(u"plaintext"sv, ElementContent::PlainText);
    default:
        return markup;
    }
}

constexpr ElementContent ContentOf(std::u16string_view name) {
    return ReadingOf(name).content;
}
