#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The svg and math content open where a page is being read, as an HTML5
// tree builder follows it: which start tags break out of it, which end tags
// close it, and where the rules of HTML apply again inside it (the
// integration points). It is told the tags of a page in order.
class ForeignContent {
public:
    // countsHtml: the HTML elements open outside svg and math are counted
    // too, so that an end tag of one of them inside the content closes it;
    // without, such an end tag is taken to close nothing.
    explicit ForeignContent(bool countsHtml);

    // A tag that has ended: its name in lower case, whether it is an end
    // tag, whether it closes itself ("/>") and what MadeHtml says of it.
    // Returns, for a start tag, whether it is an HTML element, whose content
    // HTML reads in its own way (raw text, the text of a title or textarea);
    // false for an svg or math element.
    bool Tag(std::u16string_view name, bool endTag, bool selfClosing, bool madeHtml);

    // Whether the attributes of a start tag inside svg or math (the text
    // after its name, up to its ">") make it HTML: an annotation-xml with an
    // HTML encoding, a font with a colour, face or size. False outside. The
    // attributes are UTF-16 or UTF-8 (Unit char8_t).
    template <typename Unit>
    bool MadeHtml(std::u16string_view name, std::basic_string_view<Unit> attributes) const;
    bool MadeHtml(std::u16string_view name, std::u16string_view attributes) const {
        return MadeHtml<char16_t>(name, attributes);
    }
    // The names of the tags whose attributes MadeHtml reads.
    static constexpr std::array<std::u16string_view, 2> AttributeReaders = {u"annotation-xml",
                                                                            u"font"};

    // Outside svg and math.
    bool Empty() const { return open_.empty(); }
    // Where text is read by the rules of HTML: outside svg and math, in an
    // HTML element or an HTML integration point inside them.
    bool HtmlText() const;
    // Where a CDATA section may open: in an svg or math element.
    bool TakesCData() const;
    // Inside an svg or math element of this lower-case name.
    bool InForeign(std::u16string_view name) const;

private:
    enum class Namespace : std::uint8_t { Html, Svg, MathMl };
    // An element open inside svg or math, as far as it decides how the
    // markup inside it is read.
    struct OpenElement {
        std::u16string name;
        Namespace space;
        // Where the HTML rules apply again inside svg or math.
        bool htmlPoint;
        bool mathTextPoint;
    };

    bool StartTag(std::u16string_view name, bool selfClosing, bool htmlAttributes);
    void EndTag(std::u16string_view name);
    bool ForeignRulesFor(std::u16string_view name) const;
    void PopToHtml();
    bool CloseHtml(std::u16string_view name);
    void KeepBlocksAbove(std::size_t index);
    void Reopen(std::u16string_view name);
    void EndFormerLink();
    void FollowHtmlOpen(std::u16string_view name, bool endTag);
    bool OpenAroundForeign(std::u16string_view name) const;
    int Open(std::u16string_view name) const;

    bool countsHtml_;
    // The elements open since the outermost svg or math, innermost last.
    std::vector<OpenElement> open_;
    // How many of each element that may close foreign content are open
    // outside it (FollowHtmlOpen); empty without countsHtml.
    std::vector<int> htmlOpen_;
    // The formatting elements an end tag closed by closing an element they
    // stood in, inside svg or math: a browser opens them again where the
    // next start tag of most kinds stands, as long as the element open
    // around them (at reopenDepth_) stays open.
    std::vector<std::u16string> reopen_;
    std::size_t reopenDepth_ = 0;
    // The counts around each template open outside svg and math.
    std::vector<std::vector<int>> outerOpen_;
};
