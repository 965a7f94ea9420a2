#pragma once

#include "engine/ForeignContent.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where each character of an HTML page stands, as a browser's HTML5 parser
// reads the page: what decides how text found there may be rewritten without
// changing what the browser shows or sends.
namespace HtmlPlaces {

enum class Kind {
    // Body text: references and script output both read as the text.
    Text,
    // Text a person reads where a script cannot stand: the title element,
    // noscript, template and SVG or MathML content.
    ReadText,
    // Text that is a form value: textarea content, an option without value.
    FormText,
    // The inside of a comment, a doctype, a processing instruction or a
    // bogus comment: never shown, references harmless.
    Comment,
    // An attribute value (its characters, without the quotes).
    Value,
    // Tags, attribute names, character references, the brackets of
    // comments and declarations: what a rewrite would change the meaning of.
    Markup,
    // Script, style and the other raw text, where references are not decoded.
    Raw,
};

struct Region {
    std::size_t start = 0;
    std::size_t end = 0;
    Kind kind = Kind::Text;
    // For a Value: the element and attribute names in small letters, the
    // quote around it (0 when unquoted) and where the attribute's name starts.
    std::u16string element;
    std::u16string attribute;
    char16_t quote = 0;
    std::size_t attributeStart = 0;
};

// A tag as the tokenizer reads it, with where its parts stand.
struct Tag {
    struct Attribute {
        std::size_t start = 0; // of the name
        std::size_t end = 0;   // after the value and its closing quote
        std::u16string name;   // in small letters
        std::size_t valueStart = 0;
        std::size_t valueEnd = 0;
        bool hasValue = false;
    };
    std::size_t start = 0; // the "<"
    std::size_t end = 0;   // after the ">"
    std::u16string name;   // in small letters
    bool endTag = false;
    std::vector<Attribute> attributes;
};

// The regions of a page and its tags, in page order; tags inside comments,
// raw text and the text of title and textarea are none.
struct Parsed {
    std::vector<Region> regions;
    std::vector<Tag> tags;
};
Parsed Parse(std::u16string_view page);

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// What of Parse a question about the spans needs, cheaper to keep for a
// large page: the regions that meet a span, whole, every comment, and the
// tag that ends right where each raw text among them starts. The spans are
// in page order and do not overlap. Holding answers for each span as on the
// whole of Parse.
Parsed ParseAround(std::u16string_view page, const std::vector<Span>& spans);

// ParseAround, reading the page only until the region of every span is
// whole: Holding answers for the spans as on Parse, but the comments after
// them are not kept.
Parsed ParseThroughSpans(std::u16string_view page, const std::vector<Span>& spans);

// The page cut into regions, in order, covering every character once.
// Neighbouring characters of one kind share a region, except that every
// attribute value is a region of its own.
std::vector<Region> Split(std::u16string_view page);

// Where the reading of a page stands between two of its tokens: what decides
// how the tokens that follow are read.
struct ReadingState {
    ForeignContent foreign{true};
    int noscript = 0;
    int templates = 0;
    bool optionText = false;
};

// The regions of Split handed to visit one at a time, in order, with no more
// of the page's regions held than the one being handed; visitTag, when set,
// is handed the tags of Parse in order, none of them kept. from, when set,
// is where the reading stands at the start of page: page is then the rest
// of a page from a Cut, and its regions are those of the whole page there.
void ForEachRegion(std::u16string_view page, const std::function<void(const Region&)>& visit,
                   const std::function<void(const Tag&)>& visitTag = {},
                   const ReadingState* from = nullptr);

// A place where a page can be cut in two whose parts read as the whole
// does: right after the ">" that ends a tag, a comment or a declaration,
// before text other than raw text. Nothing that a rewrite of the page
// changes crosses it: no tag, no region, no run of the characters of an
// address, no raw text and the tag that tells what it is.
struct Cut {
    std::size_t at = 0;
    ReadingState state; // where the reading stands there
};

// The last cut at or before before in page, read from state (the start of
// a page: a fresh state), when the tokens up to it end there; none when no
// token ends at a cut by then. Whatever follows page, a cut at least a
// tag's reach before its end (a few dozen characters) is one of the page it
// starts.
// visit, when set, is handed the regions read on the way, as by
// ForEachRegion: those before the cut and a few after it.
std::optional<Cut> LastCut(std::u16string_view page, const ReadingState& from, std::size_t before,
                           const std::function<void(const Region&)>& visit = {});

// The region that holds the whole of [start, end), or nullptr when the span
// crosses from one region into another.
const Region* Holding(const std::vector<Region>& regions, std::size_t start, std::size_t end);

} // namespace HtmlPlaces
