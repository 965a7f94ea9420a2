// The places of a page against the tree an HTML5 parser (gumbo) builds from
// it: where the parser's source positions put a tag, an attribute value, a
// comment, raw text or text, the places say the same. And against the
// engine's scanner: what it rewrites and what it keeps is what the places
// say may be rewritten.
#include "core/batch/HtmlPlaces.h"
#include "core/text/Utf.h"
#include "engine/HtmlText.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HtmlDecode.h"
#include "tests/support/PiecePages.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <gumbo.h>
#include <memory>
#include <optional>
#include <random>

namespace {

using HtmlPlaces::Kind;

const char* NameOf(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return "text";
    case Kind::ReadText:
        return "read text";
    case Kind::FormText:
        return "form text";
    case Kind::Comment:
        return "comment";
    case Kind::Value:
        return "value";
    case Kind::Markup:
        return "markup";
    case Kind::Raw:
        return "raw";
    default:
        return "CDATA";
    }
}

// The place of each byte of the page's UTF-8 text, as the places tell it;
// a CDATA section, which the parser reads as text, is raw text there.
constexpr Kind CData = static_cast<Kind>(100);

std::vector<Kind> PlacesByByte(const std::u16string& page, std::vector<std::size_t>& byteOf) {
    byteOf.assign(page.size() + 1, 0);
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char16_t c = page[i];
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A pair's four bytes: three on its first half, one on its second.
        byteOf[i + 1] = byteOf[i] + (c < 0x80 ? 1 : c < 0x800 ? 2 : low ? 1 : 3);
    }
    std::vector<Kind> kinds(byteOf.back(), Kind::Markup);
    for (const HtmlPlaces::Region& region : HtmlPlaces::Split(page)) {
        const bool cdata = region.kind == Kind::Raw &&
                           std::u16string_view(page).substr(region.start).starts_with(u"<![CDATA[");
        std::fill(kinds.begin() + static_cast<long>(byteOf[region.start]),
                  kinds.begin() + static_cast<long>(byteOf[region.end]),
                  cdata ? CData : region.kind);
    }
    return kinds;
}

// Where the text of an element's children stands, as its ancestors make it.
struct Context {
    bool foreign = false;  // inside svg or math
    bool readText = false; // inside noscript or template
    bool option = false;   // inside an option without a value attribute
    // The places take the text of the script and style of svg and math as
    // raw text: a rewrite leaves it as it stands.
    bool foreignRaw = false;
};

bool HasAttribute(const GumboElement& element, const char* name) {
    return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

// What the parser's tree says of the page's bytes, where it says anything.
class TreePlaces {
public:
    explicit TreePlaces(const std::string& utf8)
        : page_(utf8), said_(utf8.size()), foreignScript_(utf8.size()),
          output_(
              gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size()),
              [](GumboOutput* output) { gumbo_destroy_output(&kGumboDefaultOptions, output); }) {
        Walk(*output_->document, {});
    }

    const std::vector<std::optional<Kind>>& Said() const { return said_; }
    // Whether the byte is text of a script or style element of svg or math.
    bool InForeignScript(std::size_t byte) const { return foreignScript_[byte]; }
    // The text nodes: where each stands and its text as the parser decoded it.
    struct TextNode {
        std::size_t start;
        std::size_t end;
        std::string text;
        // Whether a CDATA section may stand in the text: anywhere but in the
        // raw text of an HTML element. A section opens in svg or math, but
        // its text may go to an HTML formatting element the parser reopens.
        bool cdata;
    };
    const std::vector<TextNode>& Texts() const { return texts_; }

private:
    std::size_t OffsetOf(const GumboStringPiece& piece) const {
        return static_cast<std::size_t>(piece.data - page_.data());
    }
    void Say(std::size_t start, std::size_t end, Kind kind) {
        for (std::size_t i = start; i < end && i < said_.size(); ++i)
            said_[i] = kind;
    }
    void SayPiece(const GumboStringPiece& piece, Kind kind) {
        if (piece.data && piece.length)
            Say(OffsetOf(piece), OffsetOf(piece) + piece.length, kind);
    }

    void Walk(const GumboNode& node, Context context) {
        switch (node.type) {
        case GUMBO_NODE_DOCUMENT:
            WalkChildren(node.v.document.children, context);
            return;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            Element(node, context);
            return;
        case GUMBO_NODE_COMMENT:
            Comment(node.v.text);
            return;
        default: // text, and CDATA with the text before it
            Text(node, context);
            return;
        }
    }
    void WalkChildren(const GumboVector& children, const Context& context) {
        for (unsigned i = 0; i < children.length; ++i)
            Walk(*static_cast<const GumboNode*>(children.data[i]), context);
    }

    void Element(const GumboNode& node, Context context) {
        const GumboElement& element = node.v.element;
        SayPiece(element.original_tag, Kind::Markup);
        SayPiece(element.original_end_tag, Kind::Markup);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto& attribute = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const GumboStringPiece value = attribute.original_value;
            // An attribute without a value has its name there.
            if (!value.data || !value.length || value.data == attribute.original_name.data)
                continue;
            const bool quoted =
                value.length >= 2 && (value.data[0] == '"' || value.data[0] == '\'');
            const std::size_t start = OffsetOf(value) + (quoted ? 1 : 0);
            Say(start, OffsetOf(value) + value.length - (quoted ? 1 : 0), Kind::Value);
        }
        const bool html = element.tag_namespace == GUMBO_NAMESPACE_HTML;
        context.foreign = context.foreign || !html;
        if (html && (element.tag == GUMBO_TAG_NOSCRIPT || element.tag == GUMBO_TAG_TEMPLATE))
            context.readText = true;
        if (html && element.tag == GUMBO_TAG_OPTION)
            context.option = !HasAttribute(element, "value");
        if (!html && (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE))
            context.foreignRaw = true;
        parents_.push_back(&element);
        WalkChildren(element.children, context);
        parents_.pop_back();
    }

    // A comment's data follows its opening, "<!--", "<!" or "</"; the "?"
    // that opens a processing instruction, which the parser counts to its
    // data, is markup in the places (neither is shown).
    void Comment(const GumboText& comment) {
        const std::size_t start = OffsetOf(comment.original_text);
        const std::string_view text(comment.original_text.data, comment.original_text.length);
        Say(start, start + text.size(), Kind::Markup);
        const std::size_t data = start + (text.starts_with("<!--") ? 4
                                          : text.starts_with("<?") ? 1
                                                                   : 2);
        Say(std::max(data, start + 2), data + std::string_view(comment.text).size(), Kind::Comment);
    }

    void Text(const GumboNode& node, const Context& context) {
        const GumboText& text = node.v.text;
        const std::optional<Kind> kind = TextKind(context);
        if (!kind)
            return;
        SayPiece(text.original_text, *kind);
        if (context.foreignRaw)
            std::fill_n(foreignScript_.begin() + static_cast<long>(OffsetOf(text.original_text)),
                        text.original_text.length, true);
        const std::size_t start = OffsetOf(text.original_text);
        // Without its ancestors' context, raw text is an HTML element's.
        const bool cdata = TextKind({}) != Kind::Raw;
        texts_.push_back({start, start + text.original_text.length, text.text, cdata});
    }

    std::optional<Kind> TextKind(const Context& context) const {
        const GumboElement* parent = parents_.empty() ? nullptr : parents_.back();
        if (parent && parent->tag_namespace == GUMBO_NAMESPACE_HTML) {
            switch (parent->tag) {
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_XMP:
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_NOEMBED:
            case GUMBO_TAG_NOFRAMES:
            case GUMBO_TAG_PLAINTEXT:
                return Kind::Raw;
            case GUMBO_TAG_TITLE:
                return Kind::ReadText;
            case GUMBO_TAG_TEXTAREA:
                return Kind::FormText;
            case GUMBO_TAG_SELECT:
                return std::nullopt; // text a select holds is never shown
            default:
                break;
            }
        }
        if (context.foreignRaw)
            return Kind::Raw;
        if (context.option)
            return Kind::FormText;
        return context.foreign || context.readText ? Kind::ReadText : Kind::Text;
    }

    const std::string& page_;
    std::vector<std::optional<Kind>> said_;
    std::vector<bool> foreignScript_;
    std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output_;
    std::vector<const GumboElement*> parents_;
    std::vector<TextNode> texts_;
};

// The text a browser reads where the places say text, between two bytes:
// the characters of its text regions, the references among its markup
// decoded and the tags the parser dropped left out, the brackets of a CDATA
// section too; CR LF and CR read as LF.
std::string TextOfPlaces(const std::u16string& page, const std::vector<std::size_t>& byteOf,
                         const TreePlaces::TextNode& node) {
    const std::size_t startByte = node.start;
    const std::size_t endByte = node.end;
    const auto indexOf = [&](std::size_t byte) {
        return static_cast<std::size_t>(std::lower_bound(byteOf.begin(), byteOf.end(), byte) -
                                        byteOf.begin());
    };
    const std::size_t start = indexOf(startByte);
    const std::size_t end = indexOf(endByte);
    std::u16string text;
    for (const HtmlPlaces::Region& region : HtmlPlaces::Split(page)) {
        const std::size_t from = std::max(region.start, start);
        const std::size_t to = std::min(region.end, end);
        if (from >= to)
            continue;
        std::u16string_view part = std::u16string_view(page).substr(from, to - from);
        if (region.kind == Kind::Comment || region.kind == Kind::Value)
            continue;
        if (region.kind != Kind::Markup) {
            const bool cdataMayStand = region.kind == Kind::Raw && node.cdata;
            for (std::size_t cdata;
                 cdataMayStand && (cdata = part.find(u"<![CDATA[")) != part.npos;) {
                text += part.substr(0, cdata);
                part.remove_prefix(cdata + 9);
                const std::size_t close = std::min(part.find(u"]]>"), part.size());
                text += part.substr(0, close);
                part.remove_prefix(std::min(close + 3, part.size()));
            }
            text += part;
            continue;
        }
        for (std::size_t at = 0; at < part.size();) {
            const std::size_t next = part.find_first_of(u"&<", at + 1);
            const std::u16string_view piece = part.substr(at, next - at);
            if (piece.starts_with(u'&'))
                text += HtmlDecode::DecodeReferences(piece, false);
            at = next == part.npos ? part.size() : next;
        }
    }
    std::u16string read;
    for (std::size_t i = 0; i < text.size(); ++i) {
        read += text[i] == u'\r' ? u'\n' : text[i];
        i += text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    }
    return Utf::ToUtf8(read);
}

void ExpectPlacesAsTheTree(const std::u16string& page) {
    const std::string utf8 = Utf::ToUtf8(page);
    SCOPED_TRACE(utf8);
    std::vector<std::size_t> byteOf;
    const std::vector<Kind> places = PlacesByByte(page, byteOf);
    const TreePlaces tree(utf8);
    for (const TreePlaces::TextNode& node : tree.Texts()) {
        // A reference is markup in the places; what it reads as is the text.
        EXPECT_EQ(TextOfPlaces(page, byteOf, node), node.text) << "the text at byte " << node.start;
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const std::optional<Kind> said = tree.Said()[i];
        if (!said || places[i] == *said)
            continue;
        // Inside text, references are markup, and so are the tags and
        // declarations the parser drops (the text is compared above); a
        // CDATA section is raw text.
        const auto isText = [](Kind kind) {
            return kind == Kind::Text || kind == Kind::ReadText || kind == Kind::FormText ||
                   kind == Kind::Raw;
        };
        if (isText(*said) && !isText(places[i]) && places[i] != CData)
            continue;
        if (places[i] == CData && (*said == Kind::ReadText || *said == Kind::Raw))
            continue;
        // Text read as text without script only loses a form: the places
        // may stay in svg or math where a misnested tag's rearranging (the
        // adoption of formatting elements) has left them.
        if (*said == Kind::Text && places[i] == Kind::ReadText)
            continue;
        ADD_FAILURE() << "byte " << i << " ('" << utf8[i] << "'): the tree says " << NameOf(*said)
                      << ", the places " << NameOf(places[i]) << "\n  "
                      << utf8.substr(i > 20 ? i - 20 : 0, 20) << "[" << utf8[i] << "]"
                      << utf8.substr(i + 1, 20);
        return;
    }
}

struct Case {
    const char* what;
    std::u16string_view page;
};

const Case cases[] = {
    {"text and references", u"<p>a &amp; b&#64;c &lt;x&gt; &copy;</p>"},
    {"attribute values, quoted and not",
     u"<p title=\"a&amp;b\" lang='x y' id=z class = w data-x= v >t</p><br hidden>"},
    {"an unquoted value ends at the tag's end", u"<a href=x@y.jp>m</a><a title=a/>n</a>"},
    {"quotes inside an unquoted value", u"<p title=a\"b'c>d</p>"},
    {"an end tag's attributes are markup", u"<p>a</p title=\"x\">b"},
    {"comments", u"<!-- a --><!----><!-- b -- c --><p>d</p><!-- e --!>f"},
    {"comments that end at once", u"<!-->a<!--->b"},
    {"bogus comments", u"<?x y?>a<!x y>b</ c>d"},
    {"a comment to the end of the page", u"<p>a<!-- b <p>c"},
    {"script", u"<script>if (a < b && c > d) x = '<p>&amp;';</script>e"},
    {"script hides its end in an escape",
     u"<script><!-- document.write('<script>x</script>'); --></script>a"},
    {"script end tag needs its end", u"<script>x</scripty>y</script>z"},
    {"style", u"<style>p::after { content: \"&amp; <b>\" }</style>a"},
    {"raw text elements", u"<xmp><b>&amp;</b></xmp><iframe><p>a</iframe><noembed>&lt;"
                          u"</noembed><noframes><i>x</i></noframes>b"},
    {"raw text end tags in any letters", u"<STYLE>a</Style >b<XMP>c</xMp>d"},
    {"title and textarea", u"<title>a &amp; <b>b</b></title><textarea>c &lt; <i>d</i>"
                           u"</textarea>e"},
    {"plaintext to the end", u"a<plaintext>b &amp; <p>c</plaintext>d"},
    {"noscript and template", u"<body><noscript><p>a &amp; b</p></noscript><template><p>c</p>"
                              u"</template>d"},
    {"option text", u"<select><option>a</option><option value=v>b</option></select>c"},
    {"svg text", u"<svg><text x=\"1\">a &amp; b</text><circle r=2 /></svg>c"},
    {"math text", u"<math><mi>x</mi><mo>&lt;</mo></math>y"},
    {"CDATA in svg", u"<svg><![CDATA[a <b> &amp; ]]>c</svg>d"},
    {"CDATA in HTML is a bogus comment", u"<p><![CDATA[a]]>b</p>"},
    {"CDATA in math", u"<math><mi><![CDATA[x<y]]></mi></math>"},
    {"svg style and script stay raw", u"<svg><style>a{}</style><script>b()</script></svg>c"},
    {"title inside svg is svg", u"<svg><title>a &amp; <g>b</g></title></svg>c"},
    {"foreignObject holds HTML", u"<svg><foreignObject><p>a</p><style>b</style>"
                                 u"<textarea>c</textarea></foreignObject></svg>d"},
    {"annotation-xml as HTML",
     u"<math><annotation-xml encoding=\"text/html\"><style>a</style></annotation-xml></math>"},
    {"annotation-xml as MathML",
     u"<math><annotation-xml><style>a</style></annotation-xml></math>b"},
    {"a break-out tag ends svg", u"<svg><g><p>a</p><style>b</style></g></svg>c"},
    {"self-closing svg holds nothing", u"<svg/><style>a</style>b"},
    {"an end tag around svg ends it", u"<div><svg><g></div><style>a</style>b"},
    {"raw text after svg that an end tag ended", u"<div><svg><g></div><xmp>a&amp;<b>c</xmp>"
                                                 u"<span><math></span><textarea>d<i></textarea>"},
    {"svg script and style are read as markup",
     u"<svg><script>a<!--</script>-->b</script><style>c<b>d&amp;</b></style></svg>e"},
    {"an end tag stops at an integration point",
     u"<svg><foreignObject><p></svg></p></foreignObject><xmp>a&amp;</xmp></svg>"},
    {"a template bars end tags from the elements around it",
     u"<a href=x><template><svg></a><xmp>a&amp;</xmp></svg></template>"},
    {"a second link ends the first", u"<a href=x><a href=y></a><svg><g></a><xmp>a&amp;</xmp>"},
    {"a second link inside svg ends the first",
     u"<svg><foreignObject><a href=x><a href=y></a><![CDATA[a<b]]></foreignObject></svg>"},
    {"a formatting end tag leaves the blocks inside it open",
     u"<math><mi><b><p></b><![CDATA[a]]>c</p></mi></math>"},
    {"a block ends the paragraph it opens in",
     u"<svg><foreignObject><p><div></div><![CDATA[a<b]]></foreignObject></svg>"},
    {"a link an end tag closed opens again at the next tag",
     u"<p><b><math><mi><div><a href=x></div><img></mi><style>a&amp;</style><xmp>b</xmp></math>"},
    {"a second link opens again what the first held",
     u"<math><mi><a href=x><b><a href=y></a></a><![CDATA[c<d]]></mi></math>"},
    {"a second link ends the first past an integration point",
     u"<svg><foreignObject><a href=x><math><mi><a href=y></a></foreignObject>"
     u"<style>a&amp;<g>c</g></style></svg>"},
    {"but not at a block",
     u"<math><mi><div><a href=x></div><div></div></mi><style>a&amp;</style><xmp>b</xmp></math>"},
    {"an end tag of an element not open around svg", u"<svg><g></div><style>a</style></svg>b"},
    {"plaintext in foreignObject", u"<svg><foreignObject><plaintext>a<b>c"},
    {"doctype and processing instruction", u"<!DOCTYPE html><?xml version=\"1.0\"?><p>a</p>"},
    {"non-ASCII text and values", u"<p title=\"\u65E5\u672C\">\u8A9E \u00E9 \U0001F600</p>"},
    {"a tag the page ends in", u"<p>a<b title=\"x"},
    {"a lone less-than sign", u"a < b <3 <> </> c"},
};

TEST(HtmlPlacesTree, EachConstructStandsWhereTheParserPutsIt) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPlacesAsTheTree(std::u16string(c.page));
    }
}

// Pages of the pieces whose places depend on what stands before them, and
// of svg, math and the elements around them, but for two the parser reads
// otherwise than a browser: noscript, whose content a browser that runs
// scripts reads as raw text up to its end tag, as the places do, where the
// parser reads it as with scripts off (misnested tags and the head end it
// elsewhere), and "</p>", which ends svg and math in a browser but not in
// this parser's edition of the rules.
std::u16string GeneratedPage(std::mt19937& random) {
    static const std::vector<std::u16string_view> pieces = [] {
        std::vector<std::u16string_view> kept;
        for (const std::u16string_view piece : testpages::Pieces)
            if (piece != u"</p>" && piece.find(u"noscript>") == piece.npos)
                kept.push_back(piece);
        for (const std::u16string_view piece :
             {u"<math><mi>", u"</mi>", u"</math>", u"<svg><foreignObject>", u"</foreignObject>",
              u"<div>", u"</div>", u"<b>", u"</b>", u"<iframe>a&amp;</iframe>", u"<textarea>"})
            kept.push_back(piece);
        return kept;
    }();
    std::u16string page;
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < count; ++i)
        page += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return page;
}

TEST(HtmlPlacesTree, GeneratedPagesStandWhereTheParserPutsThem) {
    std::mt19937 random(22);
    for (int round = 0; round < 3000; ++round) {
        ExpectPlacesAsTheTree(GeneratedPage(random));
        ASSERT_FALSE(HasFailure());
    }
}

// What the engine's scanner makes of each character of a page, converting
// it in the decimal form with its markup kept: rewritten into a reference,
// kept as it stands, or unseen (the characters it keeps everywhere: CR, a
// line feed after one, U+0000, U+0080 to U+009F and those from U+8000 on).
// The output is read back against the page; no page here holds "&#38;",
// which would be both the copy of a reference and the rewrite of its "&".
enum class Scanned : std::uint8_t { Unseen, Rewritten, Kept };

const char* NameOf(Scanned scanned) {
    return scanned == Scanned::Kept ? "keeps" : "rewrites";
}

bool KeptEverywhere(std::u16string_view page, std::size_t i) {
    const char16_t c = page[i];
    return c == u'\r' || (c == u'\n' && i > 0 && page[i - 1] == u'\r') || c == 0 ||
           (c >= 0x80 && c < 0xA0) || c >= 0x8000;
}

std::vector<Scanned> ScannedByChar(std::u16string_view page, bool linkTargets) {
    const std::u16string out = EngineTest::Convert(
        {.notConvertHTMLTag = true, .convertINQuotes = linkTargets}, std::u16string(page));
    std::vector<Scanned> scanned(page.size(), Scanned::Unseen);
    std::size_t at = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::u16string_view rest = std::u16string_view(out).substr(at);
        const std::size_t end = rest.starts_with(u'&') ? rest.find(u';') : rest.npos;
        const std::u16string_view reference = end == rest.npos ? u"" : rest.substr(0, end + 1);
        if (!reference.empty() && !page.substr(i).starts_with(reference) &&
            HtmlDecode::DecodeReferences(reference, false) == page.substr(i, 1)) {
            scanned[i] = Scanned::Rewritten;
            at += reference.size();
            continue;
        }
        if (rest.empty() || rest[0] != page[i]) {
            ADD_FAILURE() << "the engine's output leaves the page at " << i << ": "
                          << Utf::ToUtf8(out);
            return {};
        }
        ++at;
        if (!KeptEverywhere(page, i))
            scanned[i] = Scanned::Kept;
    }
    EXPECT_EQ(at, out.size()) << "the engine's output goes on after the page";
    return scanned;
}

// What the scanner does where the places say kind: text of every kind it
// rewrites; markup, raw text and CDATA it keeps; a comment or an attribute
// value it keeps, but for an "@", which it hides there as in text.
Scanned ScannedIn(Kind kind, char16_t c) {
    switch (kind) {
    case Kind::Text:
    case Kind::ReadText:
    case Kind::FormText:
        return Scanned::Rewritten;
    case Kind::Comment:
    case Kind::Value:
        return c == u'@' ? Scanned::Rewritten : Scanned::Kept;
    default:
        return Scanned::Kept;
    }
}

// With link targets converted, the scanner rewrites too the value in double
// quotes right after "href=", but the references in it, which it copies.
bool IsLinkTarget(std::u16string_view page, const HtmlPlaces::Region& region) {
    return region.kind == Kind::Value && region.attribute == u"href" && region.quote == u'"' &&
           region.start == region.attributeStart + 6 && page[region.start - 2] == u'=';
}

std::vector<bool> InReferences(std::u16string_view page, const HtmlPlaces::Region& region) {
    std::vector<bool> in(region.end - region.start);
    for (std::size_t i = region.start; i < region.end; ++i)
        if (const std::size_t length = HtmlText::ReferenceLength(page.substr(i), true))
            std::fill_n(in.begin() + static_cast<long>(i - region.start), length, true);
    return in;
}

// The end tag the character stands in, if any: the scanner takes an end
// tag's attributes as it takes a start tag's, where the places call them
// markup. A browser ignores them, so a rewrite there changes nothing.
bool InEndTag(const HtmlPlaces::Parsed& parsed, std::size_t i) {
    return std::any_of(parsed.tags.begin(), parsed.tags.end(), [i](const HtmlPlaces::Tag& tag) {
        return tag.endTag && tag.start <= i && i < tag.end;
    });
}

std::string Around(std::u16string_view page, std::size_t i) {
    const std::size_t from = i > 20 ? i - 20 : 0;
    return Utf::ToUtf8(std::u16string(page.substr(from, i - from))) + "[" +
           Utf::ToUtf8(std::u16string(page.substr(i, 1))) + "]" +
           Utf::ToUtf8(std::u16string(page.substr(i + 1, 20)));
}

// The scanner's view of each character against the places, twice: with the
// link targets kept and with them converted. They differ by right in two
// places: the attributes of an end tag (InEndTag), and the text of svg and
// math script and style, which the parser (the tree tells it) reads as text
// whose references it decodes, as the scanner does, where the places leave
// it alone as raw text (a rewrite misses an address there, but corrupts
// nothing).
void ExpectScannerAsThePlaces(const std::u16string& page) {
    const std::string utf8 = Utf::ToUtf8(page);
    SCOPED_TRACE(utf8);
    std::vector<std::size_t> byteOf;
    const std::vector<Kind> places = PlacesByByte(page, byteOf);
    const HtmlPlaces::Parsed parsed = HtmlPlaces::Parse(page);
    const TreePlaces tree(utf8);
    for (const bool linkTargets : {false, true}) {
        SCOPED_TRACE(linkTargets ? "link targets converted" : "link targets kept");
        const std::vector<Scanned> scanned = ScannedByChar(page, linkTargets);
        std::vector<Scanned> expected(page.size());
        for (std::size_t i = 0; i < page.size(); ++i)
            expected[i] = ScannedIn(places[byteOf[i]], page[i]);
        for (const HtmlPlaces::Region& region : parsed.regions) {
            if (!linkTargets || !IsLinkTarget(page, region))
                continue;
            const std::vector<bool> references = InReferences(page, region);
            for (std::size_t i = region.start; i < region.end; ++i)
                expected[i] = references[i - region.start] ? Scanned::Kept : Scanned::Rewritten;
        }
        for (std::size_t i = 0; i < scanned.size(); ++i) {
            if (scanned[i] == Scanned::Unseen || scanned[i] == expected[i])
                continue;
            const Kind kind = places[byteOf[i]];
            if ((kind == Kind::Raw || kind == CData) && tree.InForeignScript(byteOf[i]))
                continue;
            if (kind == Kind::Markup && InEndTag(parsed, i))
                continue;
            ADD_FAILURE() << "character " << i << ": the places say " << NameOf(kind)
                          << ", the scanner " << NameOf(scanned[i]) << " it\n  " << Around(page, i);
            return;
        }
    }
}

// Addresses where the scanner's "@" tells a value or a comment from a tag.
const Case addressCases[] = {
    {"in a tag's and an attribute's name", u"<a@b c@d=e@f>g@h</a@b>"},
    {"in values of each quoting", u"<p title=a@b lang='c@d' id=\"e@f\" class = g@h>i@j</p>"},
    {"in link targets", u"<a href=\"mailto:a@b&amp;c\" HREF=\"d@e\"></a><a href = \"f@g\">"
                        u"<a href='h@i'><a href=j@k></a href=\"l@m\">"},
    {"in comments and declarations", u"<!-- a@b --><!--c@d--!><?e@f?><!g@h></ i@j>k@l"},
    {"in raw text, RCDATA and plaintext", u"<script>'a@b'</script><style>c@d</style>"
                                          u"<title>e@f</title><textarea>g@h</textarea>"
                                          u"<plaintext>i@j</plaintext>k@l"},
    {"in svg and math", u"<svg><![CDATA[a@b]]><text>c@d</text><style>e@f</style>"
                        u"<foreignObject><xmp>g@h</xmp></foreignObject></svg>"
                        u"<math><mi>i@j</mi><annotation-xml>k@l</annotation-xml></math>"},
    {"in noscript and template", u"<noscript>a@b</noscript><template><i>c@d</i></template>"},
};

TEST(HtmlPlacesScanner, EachConstructIsWhereTheScannerReadsIt) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectScannerAsThePlaces(std::u16string(c.page));
    }
    for (const Case& c : addressCases) {
        SCOPED_TRACE(c.what);
        ExpectScannerAsThePlaces(std::u16string(c.page));
    }
}

TEST(HtmlPlacesScanner, GeneratedPagesAreWhereTheScannerReadsThem) {
    std::mt19937 random(22);
    for (int round = 0; round < 3000; ++round) {
        // The parser's pages: an allowed difference is told by its tree.
        ExpectScannerAsThePlaces(GeneratedPage(random));
        ASSERT_FALSE(HasFailure());
    }
}

} // namespace
