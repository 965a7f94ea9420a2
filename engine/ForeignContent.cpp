#include "engine/ForeignContent.h"

#include "engine/HtmlText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

using namespace std::string_view_literals;

namespace {

constexpr bool IsOneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The HTML elements that never hold anything, so no end tag closes them.
bool IsVoidElement(std::u16string_view name) {
    return IsOneOf(name, {u"area"sv, u"base"sv, u"basefont"sv, u"bgsound"sv, u"br"sv, u"col"sv,
                          u"embed"sv, u"frame"sv, u"hr"sv, u"img"sv, u"input"sv, u"keygen"sv,
                          u"link"sv, u"meta"sv, u"param"sv, u"source"sv, u"track"sv, u"wbr"sv});
}

// The formatting elements, whose end tag leaves open the block an element
// of theirs holds (a browser's adoption of formatting elements).
bool IsFormatting(std::u16string_view name) {
    return IsOneOf(name,
                   {u"a"sv, u"b"sv, u"big"sv, u"code"sv, u"em"sv, u"font"sv, u"i"sv, u"nobr"sv,
                    u"s"sv, u"small"sv, u"strike"sv, u"strong"sv, u"tt"sv, u"u"sv});
}

// The HTML elements that can be open where they hold others and that a
// browser counts as blocks: what a formatting element's end tag leaves open.
bool IsBlock(std::u16string_view name) {
    return IsOneOf(
        name,
        {u"address"sv, u"applet"sv,  u"article"sv,  u"aside"sv,    u"blockquote"sv, u"button"sv,
         u"caption"sv, u"center"sv,  u"colgroup"sv, u"dd"sv,       u"details"sv,    u"dir"sv,
         u"div"sv,     u"dl"sv,      u"dt"sv,       u"fieldset"sv, u"figcaption"sv, u"figure"sv,
         u"footer"sv,  u"form"sv,    u"h1"sv,       u"h2"sv,       u"h3"sv,         u"h4"sv,
         u"h5"sv,      u"h6"sv,      u"header"sv,   u"hgroup"sv,   u"li"sv,         u"listing"sv,
         u"main"sv,    u"marquee"sv, u"menu"sv,     u"nav"sv,      u"object"sv,     u"ol"sv,
         u"p"sv,       u"pre"sv,     u"search"sv,   u"section"sv,  u"select"sv,     u"summary"sv,
         u"table"sv,   u"tbody"sv,   u"td"sv,       u"template"sv, u"tfoot"sv,      u"th"sv,
         u"thead"sv,   u"tr"sv,      u"ul"sv});
}

// The start tags that end the paragraph open where they stand.
bool ClosesParagraph(std::u16string_view name) {
    return IsOneOf(name,
                   {u"address"sv,   u"article"sv,    u"aside"sv,  u"blockquote"sv, u"center"sv,
                    u"details"sv,   u"dialog"sv,     u"dir"sv,    u"div"sv,        u"dl"sv,
                    u"fieldset"sv,  u"figcaption"sv, u"figure"sv, u"footer"sv,     u"form"sv,
                    u"h1"sv,        u"h2"sv,         u"h3"sv,     u"h4"sv,         u"h5"sv,
                    u"h6"sv,        u"header"sv,     u"hgroup"sv, u"hr"sv,         u"listing"sv,
                    u"main"sv,      u"menu"sv,       u"nav"sv,    u"ol"sv,         u"p"sv,
                    u"plaintext"sv, u"pre"sv,        u"search"sv, u"section"sv,    u"summary"sv,
                    u"table"sv,     u"ul"sv,         u"xmp"sv});
}

// The start tags before which a browser does not open again the formatting
// elements an end tag has closed: blocks, the elements of the head, of
// tables, lists and ruby, and the raw text elements but xmp.
bool LeavesFormattingClosed(std::u16string_view name) {
    return (ClosesParagraph(name) && name != u"xmp"sv) ||
           IsOneOf(name, {u"base"sv,     u"basefont"sv, u"bgsound"sv,  u"body"sv,     u"caption"sv,
                          u"col"sv,      u"colgroup"sv, u"dd"sv,       u"dt"sv,       u"frame"sv,
                          u"frameset"sv, u"head"sv,     u"html"sv,     u"iframe"sv,   u"li"sv,
                          u"link"sv,     u"meta"sv,     u"noembed"sv,  u"noframes"sv, u"rb"sv,
                          u"rp"sv,       u"rt"sv,       u"rtc"sv,      u"script"sv,   u"style"sv,
                          u"tbody"sv,    u"td"sv,       u"template"sv, u"textarea"sv, u"tfoot"sv,
                          u"th"sv,       u"thead"sv,    u"title"sv,    u"tr"sv});
}

// The elements a table holds, which open nowhere else.
constexpr bool IsTablePart(std::u16string_view name) {
    return IsOneOf(name, {u"caption"sv, u"colgroup"sv, u"tbody"sv, u"td"sv, u"tfoot"sv, u"th"sv,
                          u"thead"sv, u"tr"sv});
}

// The start tags that end svg or math content where they stand: a browser
// closes the foreign elements and reads the tag as HTML.
bool IsForeignBreakout(std::u16string_view name) {
    return IsOneOf(name,
                   {u"b"sv,       u"big"sv,  u"blockquote"sv, u"body"sv,  u"br"sv,   u"center"sv,
                    u"code"sv,    u"dd"sv,   u"div"sv,        u"dl"sv,    u"dt"sv,   u"em"sv,
                    u"embed"sv,   u"h1"sv,   u"h2"sv,         u"h3"sv,    u"h4"sv,   u"h5"sv,
                    u"h6"sv,      u"head"sv, u"hr"sv,         u"i"sv,     u"img"sv,  u"li"sv,
                    u"listing"sv, u"menu"sv, u"meta"sv,       u"nobr"sv,  u"ol"sv,   u"p"sv,
                    u"pre"sv,     u"ruby"sv, u"s"sv,          u"small"sv, u"span"sv, u"strong"sv,
                    u"strike"sv,  u"sub"sv,  u"sup"sv,        u"table"sv, u"tt"sv,   u"u"sv,
                    u"ul"sv,      u"var"sv});
}

// The HTML elements an end tag inside svg or math may close when they were
// opened around it: a browser then closes the foreign elements with them.
// Left out are those whose end tag closes nothing there (html, body, head,
// form, the void and raw text elements) and p and br, which end foreign
// content anyway.
constexpr std::array<std::u16string_view, 96> closingAroundForeign = {
    u"a"sv,          u"abbr"sv,     u"address"sv, u"article"sv,  u"aside"sv,      u"audio"sv,
    u"b"sv,          u"bdi"sv,      u"bdo"sv,     u"big"sv,      u"blockquote"sv, u"button"sv,
    u"canvas"sv,     u"caption"sv,  u"center"sv,  u"cite"sv,     u"code"sv,       u"colgroup"sv,
    u"data"sv,       u"dd"sv,       u"del"sv,     u"details"sv,  u"dfn"sv,        u"dialog"sv,
    u"dir"sv,        u"div"sv,      u"dl"sv,      u"dt"sv,       u"em"sv,         u"fieldset"sv,
    u"figcaption"sv, u"figure"sv,   u"font"sv,    u"footer"sv,   u"h1"sv,         u"h2"sv,
    u"h3"sv,         u"h4"sv,       u"h5"sv,      u"h6"sv,       u"header"sv,     u"hgroup"sv,
    u"i"sv,          u"ins"sv,      u"kbd"sv,     u"label"sv,    u"legend"sv,     u"li"sv,
    u"listing"sv,    u"main"sv,     u"map"sv,     u"mark"sv,     u"marquee"sv,    u"menu"sv,
    u"meter"sv,      u"nav"sv,      u"nobr"sv,    u"noscript"sv, u"object"sv,     u"ol"sv,
    u"optgroup"sv,   u"option"sv,   u"output"sv,  u"pre"sv,      u"progress"sv,   u"q"sv,
    u"rb"sv,         u"rp"sv,       u"rt"sv,      u"rtc"sv,      u"ruby"sv,       u"s"sv,
    u"samp"sv,       u"section"sv,  u"select"sv,  u"small"sv,    u"span"sv,       u"strike"sv,
    u"strong"sv,     u"sub"sv,      u"summary"sv, u"sup"sv,      u"table"sv,      u"tbody"sv,
    u"td"sv,         u"template"sv, u"tfoot"sv,   u"th"sv,       u"thead"sv,      u"time"sv,
    u"tr"sv,         u"tt"sv,       u"u"sv,       u"ul"sv,       u"var"sv,        u"video"sv};

// A name's slot in a table of 256, where each of closingAroundForeign is
// found in a probe or two: every tag of a page is looked up.
constexpr std::size_t SlotOf(std::u16string_view name) {
    return (name.size() * 31u + std::size_t{name.front()} * 7u + name.back()) & 255u;
}

constexpr std::array<std::int16_t, 256> closingSlots = [] {
    std::array<std::int16_t, 256> slots{};
    slots.fill(-1);
    for (std::size_t i = 0; i < closingAroundForeign.size(); ++i) {
        std::size_t slot = SlotOf(closingAroundForeign[i]);
        while (slots[slot] >= 0)
            slot = (slot + 1) & 255u;
        slots[slot] = static_cast<std::int16_t>(i);
    }
    return slots;
}();

constexpr std::array<bool, closingAroundForeign.size()> closingTablePart = [] {
    std::array<bool, closingAroundForeign.size()> parts{};
    for (std::size_t i = 0; i < closingAroundForeign.size(); ++i)
        parts[i] = IsTablePart(closingAroundForeign[i]);
    return parts;
}();

// Where the name stands among closingAroundForeign; -1 when it is none.
int ClosingIndex(std::u16string_view name) {
    if (name.empty())
        return -1;
    for (std::size_t slot = SlotOf(name);; slot = (slot + 1) & 255u) {
        const int index = closingSlots[slot];
        if (index < 0 || closingAroundForeign[static_cast<std::size_t>(index)] == name)
            return index;
    }
}

} // namespace

template <typename Unit>
bool ForeignContent::MadeHtml(std::u16string_view name,
                              std::basic_string_view<Unit> attributes) const {
    if (open_.empty())
        return false;
    std::basic_string<Unit> value;
    if (name == u"annotation-xml"sv) {
        if (!HtmlText::AttributeValue(attributes, u"encoding"sv, value))
            return false;
        const std::basic_string_view<Unit> read = value;
        const auto is = [read](std::u16string_view encoding) {
            return read.size() == encoding.size() &&
                   HtmlText::StartsWithIgnoringCase(read, encoding);
        };
        return is(u"text/html"sv) || is(u"application/xhtml+xml"sv);
    }
    if (name != u"font"sv)
        return false;
    for (std::u16string_view attribute : {u"color"sv, u"face"sv, u"size"sv})
        if (HtmlText::AttributeValue(attributes, attribute, value))
            return true;
    return false;
}
template bool ForeignContent::MadeHtml<char16_t>(std::u16string_view, std::u16string_view) const;
template bool ForeignContent::MadeHtml<char8_t>(std::u16string_view, std::u8string_view) const;

bool ForeignContent::Tag(std::u16string_view name, bool endTag, bool selfClosing, bool madeHtml) {
    bool html = true;
    if (endTag)
        EndTag(name);
    else
        html = StartTag(name, selfClosing, madeHtml);
    if (countsHtml_ && open_.empty())
        FollowHtmlOpen(name, endTag);
    return html && !endTag;
}

bool ForeignContent::HtmlText() const {
    return open_.empty() || open_.back().space == Namespace::Html || open_.back().htmlPoint;
}

bool ForeignContent::TakesCData() const {
    return !open_.empty() && open_.back().space != Namespace::Html;
}

bool ForeignContent::InForeign(std::u16string_view name) const {
    return std::any_of(open_.begin(), open_.end(), [&](const OpenElement& node) {
        return node.space != Namespace::Html && node.name == name;
    });
}

bool ForeignContent::StartTag(std::u16string_view name, bool selfClosing, bool htmlAttributes) {
    if (ForeignRulesFor(name)) {
        if (!IsForeignBreakout(name) && !(name == u"font"sv && htmlAttributes)) {
            if (!selfClosing) {
                const Namespace space = open_.back().space;
                const bool svg = space == Namespace::Svg;
                open_.push_back(
                    {std::u16string(name), space,
                     svg ? IsOneOf(name, {u"foreignobject"sv, u"desc"sv, u"title"sv})
                         : name == u"annotation-xml"sv && htmlAttributes,
                     !svg && IsOneOf(name, {u"mi"sv, u"mo"sv, u"mn"sv, u"ms"sv, u"mtext"sv})});
            }
            return false;
        }
        PopToHtml();
    }
    if (name == u"svg"sv || name == u"math"sv) {
        if (!open_.empty())
            Reopen(name);
        if (!selfClosing)
            open_.push_back({std::u16string(name),
                             name == u"svg"sv ? Namespace::Svg : Namespace::MathMl, false, false});
        return false;
    }
    // Inside svg or math HTML elements are followed too, so that their end
    // tags find the foreign ones again; a block ends the paragraph it
    // would stand in.
    if (open_.empty())
        return true;
    if (open_.back().space == Namespace::Html && open_.back().name == u"p"sv &&
        ClosesParagraph(name))
        open_.pop_back();
    if (name == u"a"sv || name == u"nobr"sv)
        CloseHtml(name); // a second one ends the first
    if (name == u"a"sv)
        EndFormerLink();
    Reopen(name);
    if (!IsVoidElement(name))
        open_.push_back({std::u16string(name), Namespace::Html, false, false});
    return true;
}

// An end tag where the current element is svg or math is matched against
// the foreign elements from it down to the first HTML one ("</br>" and
// "</p>" end them instead); failing that, and wherever the current element
// is HTML, it closes an HTML element of its name, unless an integration
// point or a template stands in the way (of a browser's special elements
// and scope markers, those that can stand there); a formatting element
// leaves the blocks inside it open.
void ForeignContent::EndTag(std::u16string_view name) {
    if (open_.empty())
        return;
    if (open_.back().space != Namespace::Html) {
        if (name == u"br"sv || name == u"p"sv) {
            PopToHtml();
            return;
        }
        for (std::size_t i = open_.size(); i-- > 0 && open_[i].space != Namespace::Html;) {
            if (open_[i].name == name) {
                open_.resize(i);
                return;
            }
        }
    }
    if (!CloseHtml(name) && OpenAroundForeign(name))
        open_.clear();
    if (open_.size() < reopenDepth_)
        reopen_.clear();
}

// Closes the HTML element of the name open inside svg or math, searched from
// the current element down to the first integration point or template.
// False when the search found neither and reached the HTML outside.
bool ForeignContent::CloseHtml(std::u16string_view name) {
    bool blockAbove = false;
    for (std::size_t i = open_.size(); i-- > 0;) {
        const OpenElement& node = open_[i];
        if (node.space == Namespace::Html && node.name == name) {
            if (blockAbove && IsFormatting(name)) {
                KeepBlocksAbove(i);
                return true;
            }
            for (std::size_t above = i + 1; above < open_.size(); ++above)
                if (open_[above].space == Namespace::Html && IsFormatting(open_[above].name))
                    reopen_.push_back(open_[above].name);
            open_.resize(i);
            reopenDepth_ = i;
            return true;
        }
        blockAbove = blockAbove || (node.space == Namespace::Html && IsBlock(node.name));
        if (node.htmlPoint || node.mathTextPoint || node.name == u"annotation-xml"sv ||
            (node.space == Namespace::Html && node.name == u"template"sv))
            return true;
    }
    return false;
}

// A second link ends the first even where an integration point stands
// between them, which no end tag passes: a browser's list of the formatting
// elements reaches past it, but not past a template.
void ForeignContent::EndFormerLink() {
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (open_[i].space != Namespace::Html)
            continue;
        if (open_[i].name == u"template"sv)
            return;
        if (open_[i].name == u"a"sv) {
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The end of the formatting element open at index: the blocks open inside
// it stay open (their content moves into copies of it), what stands inside
// the innermost block is closed.
void ForeignContent::KeepBlocksAbove(std::size_t index) {
    const auto kept =
        std::remove_if(open_.begin() + static_cast<std::ptrdiff_t>(index), open_.end(),
                       [](const OpenElement& node) {
                           return node.space != Namespace::Html || !IsBlock(node.name);
                       });
    open_.erase(kept, open_.end());
}

// Opens again, before an HTML start tag of the name, the formatting elements
// an end tag closed, where the element around them is still open.
void ForeignContent::Reopen(std::u16string_view name) {
    if (reopen_.empty() || LeavesFormattingClosed(name))
        return;
    if (open_.size() >= reopenDepth_)
        for (std::u16string& element : reopen_)
            // A second link ends the first, open or not.
            if (element != name || !IsOneOf(name, {u"a"sv, u"nobr"sv}))
                open_.push_back({std::move(element), Namespace::Html, false, false});
    reopen_.clear();
}

// Whether a start tag is read by the rules of svg and math content: inside
// them, except where HTML applies again (text integration points of math
// take start tags but mglyph and malignmark as HTML; an annotation-xml takes
// svg).
bool ForeignContent::ForeignRulesFor(std::u16string_view name) const {
    if (open_.empty())
        return false;
    const OpenElement& node = open_.back();
    if (node.space == Namespace::Html || node.htmlPoint)
        return false;
    if (node.mathTextPoint)
        return name == u"mglyph"sv || name == u"malignmark"sv;
    return !(node.name == u"annotation-xml"sv && name == u"svg"sv);
}

void ForeignContent::PopToHtml() {
    while (!open_.empty() && open_.back().space != Namespace::Html && !open_.back().htmlPoint &&
           !open_.back().mathTextPoint)
        open_.pop_back();
}

// The HTML elements open outside svg and math, counted by name: an end tag
// closes one of its name when there is one, a browser's implied end tags
// aside. The parts of a table open only inside one, and its end closes them.
// Only the elements whose end tag may close foreign content are counted. A
// template starts a count of its own: no end tag inside it reaches the
// elements around it.
void ForeignContent::FollowHtmlOpen(std::u16string_view name, bool endTag) {
    if (name == u"template"sv) {
        if (!endTag) {
            outerOpen_.push_back(std::move(htmlOpen_));
            htmlOpen_.assign(closingAroundForeign.size(), 0);
        } else if (!outerOpen_.empty()) {
            htmlOpen_ = std::move(outerOpen_.back());
            outerOpen_.pop_back();
        }
        return;
    }
    const int element = ClosingIndex(name);
    if (element < 0)
        return;
    const auto at = static_cast<std::size_t>(element);
    int& open = htmlOpen_[at];
    if (endTag) {
        open = std::max(open - 1, 0);
        if (name == u"table"sv && open == 0)
            for (std::size_t part = 0; part < closingAroundForeign.size(); ++part)
                if (closingTablePart[part])
                    htmlOpen_[part] = 0;
    } else if (IsOneOf(name, {u"a"sv, u"nobr"sv, u"button"sv})) {
        open = 1; // a second one closes the first
    } else if (!closingTablePart[at] || Open(u"table"sv) > 0) {
        ++open;
    }
}

int ForeignContent::Open(std::u16string_view name) const {
    const int element = countsHtml_ ? ClosingIndex(name) : -1;
    return element < 0 ? 0 : htmlOpen_[static_cast<std::size_t>(element)];
}

// Whether an HTML element of the name is open around the svg or math
// content; a table holds its row group and row even where no tag opened them.
bool ForeignContent::OpenAroundForeign(std::u16string_view name) const {
    return Open(name) > 0 || ((name == u"tbody"sv || name == u"tr"sv) && Open(u"table"sv) > 0);
}

ForeignContent::ForeignContent(bool countsHtml)
    : countsHtml_(countsHtml), htmlOpen_(countsHtml ? closingAroundForeign.size() : 0) {}
