#include "core/batch/HtmlPlaces.h"

#include "core/batch/RawTextEnd.h"
#include "core/text/UnitSearch.h"
#include "engine/ElementContent.h"
#include "engine/ForeignContent.h"
#include "engine/HtmlText.h"

#include <algorithm>

namespace HtmlPlaces {
namespace {

using HtmlText::IsBlank;
using HtmlText::StartsWith;
using HtmlText::StartsWithIgnoringCase;
using HtmlText::StartsWithTagName;

bool IsTagName(std::u16string_view text, std::u16string_view name) {
    return StartsWithTagName(text, name);
}

// Into lower, whose room is kept from one tag to the next.
void Lower(std::u16string_view text, std::u16string& lower) {
    lower.assign(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
}

// Whether a tag name, in any letters, may be one of IsSpecial: told by its
// length and first letter, which most names fail.
bool MayBeSpecial(std::u16string_view name) {
    if (name.size() < 3 || name.size() > 9)
        return false;
    switch (name[0] | 0x20) {
    case u's':
    case u'm':
    case u'x':
    case u'i':
    case u'n':
    case u'p':
    case u't':
    case u'o':
        return true;
    default:
        return false;
    }
}

// Whether the element changes how the tokenizer reads what follows it (the
// table of engine/ElementContent.h, and svg and math), or is one whose text
// the places tell apart; most elements are neither.
bool IsSpecial(std::u16string_view name) {
    static constexpr std::u16string_view names[] = {u"svg",      u"math",   u"noscript",
                                                    u"template", u"option", u"select"};
    return MayBeSpecial(name) &&
           (ContentOf(name) != ElementContent::Markup ||
            std::find(std::begin(names), std::end(names), name) != std::end(names));
}

// What one tag holds, before it is known that the tag is complete.
struct ReadingTag {
    // A region of the tag: markup, or the value of attributes[attribute].
    struct Piece {
        std::size_t start = 0;
        std::size_t end = 0;
        Kind kind = Kind::Markup;
        char16_t quote = 0;
        std::size_t attribute = 0;
    };
    Tag tag;
    bool selfClosing = false;
    bool hasValueAttribute = false;
    std::vector<Piece> pieces;
    std::size_t next = 0; // after the closing ">"

    void AddMarkup(std::size_t start, std::size_t end) {
        if (start >= end)
            return;
        if (!pieces.empty() && pieces.back().kind == Kind::Markup && pieces.back().end == start)
            pieces.back().end = end;
        else
            AddPiece(start, end, Kind::Markup, 0, 0);
    }
    // Written field by field where it is kept: a piece made whole first and
    // then copied is read back before the processor has finished writing it.
    void AddPiece(std::size_t start, std::size_t end, Kind kind, char16_t quote,
                  std::size_t attribute) {
        Piece& piece = pieces.emplace_back();
        piece.start = start;
        piece.end = end;
        piece.kind = kind;
        piece.quote = quote;
        piece.attribute = attribute;
    }
};

class Splitter {
public:
    // visit, when given, is handed each region once it is whole and no
    // region or tag is kept: a walk of a large page then holds only what it
    // needs of it. around, when given, keeps only the regions that meet its
    // spans and the start tags of the raw text among them.
    explicit Splitter(std::u16string_view page,
                      const std::function<void(const Region&)>* visit = nullptr,
                      const std::function<void(const Tag&)>* visitTag = nullptr,
                      const std::vector<Span>* around = nullptr)
        : page_(page), visit_(visit), visitTag_(visitTag), around_(around) {}

    // Around spans: the page is read only until the region of every span is
    // whole.
    Splitter& ThroughSpans() {
        if (around_ && !around_->empty())
            through_ = std::max(around_->back().end, around_->back().start + 1);
        return *this;
    }

    // The reading taken up where it stood.
    Splitter& From(const ReadingState& state) {
        foreign_ = state.foreign;
        noscript_ = state.noscript;
        template_ = state.templates;
        optionText_ = state.optionText;
        return *this;
    }

    std::optional<Cut> LastCut(std::size_t before) {
        std::optional<Cut> cut;
        for (std::size_t pos = 0; pos < page_.size();) {
            pos = Step(pos);
            if (pos > before)
                break;
            // Raw text is told by the tag before it (the type of a
            // script): it is never cut from it, in svg either.
            if (pos < page_.size() && page_[pos - 1] == u'>' && page_[pos] != u'<' &&
                page_[pos] != u'&' && regions_.back().kind == Kind::Markup &&
                TextKind() != Kind::Raw) {
                // Assigned, not made afresh: most cuts are passed over.
                if (!cut)
                    cut.emplace();
                cut->at = pos;
                cut->state.foreign = foreign_;
                cut->state.noscript = noscript_;
                cut->state.templates = template_;
                cut->state.optionText = optionText_;
            }
        }
        return cut;
    }

    Parsed Run() {
        std::size_t pos = 0;
        // A step ends after a whole token: once past the last span, no later
        // one changes where a span stands, only how far its region reaches.
        while (pos < page_.size() && pos < through_)
            pos = Step(pos);
        if (visit_)
            for (const Region& region : regions_)
                (*visit_)(region);
        if (around_ && !regions_.empty() && regions_.back().kind != Kind::Comment &&
            !Wanted(regions_.back().start, regions_.back().end))
            regions_.pop_back();
        return {std::move(regions_), std::move(tags_)};
    }

private:
    std::size_t Step(std::size_t pos) {
        if (page_[pos] == u'<') {
            if (const std::size_t next = Markup(pos); next != pos)
                return next;
        } else if (const std::size_t length =
                       page_[pos] == u'&' ? HtmlText::ReferenceLength(page_.substr(pos), false)
                                          : 0) {
            Add(pos, pos + length, Kind::Markup);
            return pos + length;
        }
        std::size_t end = UnitSearch::FindEither(page_, pos + 1, u'<', u'&');
        end = end == page_.npos ? page_.size() : end;
        const Kind kind = TextKind();
        Add(pos, end, kind);
        if (kind == Kind::Raw)
            KeepTagBefore(pos, end);
        return end;
    }

    Kind TextKind() const {
        // The script and style of svg and math are read as markup, as a
        // browser reads them, but their text is taken as raw text: the
        // rewrites leave it as it stands.
        if (!foreign_.Empty() && (foreign_.InForeign(u"script") || foreign_.InForeign(u"style")))
            return Kind::Raw;
        if (optionText_)
            return Kind::FormText;
        return !foreign_.Empty() || noscript_ + template_ > 0 ? Kind::ReadText : Kind::Text;
    }

    // Neighbouring regions of one kind are joined, attribute values never.
    void Add(std::size_t start, std::size_t end, Kind kind) {
        if (start >= end)
            return;
        if (!regions_.empty() && regions_.back().kind == kind && kind != Kind::Value &&
            regions_.back().end == start) {
            regions_.back().end = end;
            return;
        }
        Region& region = Next();
        region.start = start;
        region.end = end;
        region.kind = kind;
    }
    void AddAll(const ReadingTag& tag) {
        for (const ReadingTag::Piece& piece : tag.pieces) {
            if (piece.kind != Kind::Value) {
                Add(piece.start, piece.end, piece.kind);
                continue;
            }
            const Tag::Attribute& attribute = tag.tag.attributes[piece.attribute];
            Region& value = Next();
            value.start = piece.start;
            value.end = piece.end;
            value.kind = Kind::Value;
            value.element = tag.tag.name;
            value.attribute = attribute.name;
            value.quote = piece.quote;
            value.attributeStart = attribute.start;
        }
    }
    // Of a tag that meets no span, only the regions that may join its
    // neighbours: the markup from its "<" and the markup through its ">".
    // What stands between them is bounded by attribute values, which join
    // nothing. The inner ends are read from the pieces one at a time, as
    // each was written.
    void AddOuter(std::size_t pos, const ReadingTag& tag) {
        const std::vector<ReadingTag::Piece>& pieces = tag.pieces;
        if (pieces.size() == 1) {
            Add(pos, tag.next, Kind::Markup);
            return;
        }
        Add(pos, pieces.front().end, Kind::Markup);
        Add(pieces.back().start, tag.next, Kind::Markup);
    }

    // The room for a new region of the page: the one before it can grow no
    // more. A region no longer kept lends its room, as it stands. Around
    // spans most regions end before the next span starts and their room is
    // taken again at once, a path read in place wherever a region is added.
    [[gnu::always_inline]] Region& Next() {
        if (around_ && !visit_ && !regions_.empty()) {
            Region& last = regions_.back();
            if (last.kind != Kind::Comment && last.kind != Kind::Value &&
                last.end <= NextSpanStart())
                return last;
        }
        return NextAsked();
    }
    Region& NextAsked() {
        if (!regions_.empty()) {
            Region& last = regions_.back();
            if (visit_)
                (*visit_)(last);
            // What stands before a region left out is neither adjacent nor
            // of its kind, so no later region joins the wrong one.
            if (visit_ ||
                (around_ && last.kind != Kind::Comment && !Wanted(last.start, last.end))) {
                if (last.kind == Kind::Value) {
                    last.element.clear();
                    last.attribute.clear();
                    last.quote = 0;
                    last.attributeStart = 0;
                }
                return last;
            }
        }
        return regions_.emplace_back();
    }

    // Around spans, the tag right before a raw text that meets one is kept:
    // it tells what the raw text is. Raw text read in pieces (the script of
    // svg) joins one region, which the tag stands before.
    void KeepTagBefore(std::size_t start, std::size_t end) {
        if (!around_ || start >= end)
            return;
        const std::size_t first = regions_.back().start;
        if (reading_.tag.end == first && Wanted(first, end) &&
            (tags_.empty() || tags_.back().start != reading_.tag.start))
            tags_.push_back(reading_.tag);
    }

    // Whether [start, end) meets one of the spans kept around; an empty
    // span counts as its first character. Asked in page order.
    bool Wanted(std::size_t start, std::size_t end) {
        nextSpan_ = FirstSpanNotBefore(start);
        return StartsBefore(nextSpan_, end);
    }
    // Where the first span that may still meet a region starts; past the
    // page when none is left. A region that ends there meets none.
    std::size_t NextSpanStart() const {
        return nextSpan_ < around_->size() ? (*around_)[nextSpan_].start : page_.size() + 1;
    }
    // The same question asked ahead of the regions not yet asked about.
    bool Meets(std::size_t start, std::size_t end) const {
        if (end <= NextSpanStart())
            return false;
        return StartsBefore(FirstSpanNotBefore(start), end);
    }
    // Whether the span numbered span is one and starts before end.
    bool StartsBefore(std::size_t span, std::size_t end) const {
        return span < around_->size() && (*around_)[span].start < end;
    }
    std::size_t FirstSpanNotBefore(std::size_t start) const {
        std::size_t span = nextSpan_;
        while (span < around_->size() &&
               std::max((*around_)[span].end, (*around_)[span].start + 1) <= start)
            ++span;
        return span;
    }

    // The markup starting at the "<" at pos; pos itself when the "<" is text.
    std::size_t Markup(std::size_t pos) {
        const std::u16string_view rest = page_.substr(pos);
        if (rest.size() < 2)
            return pos;
        // The character after the "<" tells most tags at once.
        switch (rest[1]) {
        case u'!':
            if (StartsWith(rest, u"<!--"))
                return Comment(pos);
            if (foreign_.TakesCData() && StartsWith(rest, u"<![CDATA["))
                return Until(pos, u"]]>", Kind::Raw);
            return Declaration(pos);
        case u'?':
            return Declaration(pos);
        case u'/':
            if (rest.size() == 2)
                return pos;
            if (HtmlText::IsAsciiLetter(rest[2]))
                return TagAt(pos, true);
            return Declaration(pos); // "</>" and bogus comments
        default:
            return HtmlText::IsAsciiLetter(rest[1]) ? TagAt(pos, false) : pos;
        }
    }

    // From pos through the first closing text (or the end of the page), of one kind.
    std::size_t Until(std::size_t pos, std::u16string_view closing, Kind kind) {
        const std::size_t found = page_.find(closing, pos + 1);
        const std::size_t end = found == page_.npos ? page_.size() : found + closing.size();
        Add(pos, end, kind);
        if (kind == Kind::Raw)
            KeepTagBefore(pos, end);
        return end;
    }

    // A doctype, a processing instruction or a bogus comment, through its
    // ">": what stands inside is never shown, as in a comment.
    std::size_t Declaration(std::size_t pos) {
        const std::size_t inside = pos + 2;
        const std::size_t found = page_.find(u'>', inside);
        const std::size_t close = found == page_.npos ? page_.size() : found;
        Add(pos, inside, Kind::Markup);
        Add(inside, close, Kind::Comment);
        Add(close, std::min(close + 1, page_.size()), Kind::Markup);
        return std::min(close + 1, page_.size());
    }

    // A comment ends at "-->" or "--!>"; "<!-->" and "<!--->" end at once.
    std::size_t Comment(std::size_t pos) {
        const std::size_t inside = pos + 4;
        std::size_t close = page_.size();
        std::size_t end = page_.size();
        if (StartsWith(page_.substr(inside), u">")) {
            close = inside;
            end = inside + 1;
        } else if (StartsWith(page_.substr(inside), u"->")) {
            close = inside;
            end = inside + 2;
        } else {
            for (std::size_t at = page_.find(u"--", inside); at != page_.npos;
                 at = page_.find(u"--", at + 1)) {
                const std::u16string_view after = page_.substr(at + 2);
                if (StartsWith(after, u">") || StartsWith(after, u"!>")) {
                    close = at;
                    end = at + (after[0] == u'>' ? 3 : 4);
                    break;
                }
            }
        }
        Add(pos, inside, Kind::Markup);
        Add(inside, close, Kind::Comment);
        Add(close, end, Kind::Markup);
        return end;
    }

    std::size_t TagAt(std::size_t pos, bool end) {
        ReadingTag& tag = reading_;
        // Around spans most tags meet none: only what the tokenizer goes on
        // from is read of them, and the one that meets a span is read again.
        const bool lean = around_ && !visit_;
        ReadTag(pos, end, tag, !lean);
        const bool wanted = lean && Meets(pos, tag.next == 0 ? page_.size() : tag.next);
        if (wanted)
            ReadTag(pos, end, tag, true);
        if (tag.next == 0) {
            // A tag the page ends in is dropped whole by the parser.
            Add(pos, page_.size(), Kind::Markup);
            return page_.size();
        }
        if (lean && !wanted)
            AddOuter(pos, tag);
        else
            AddAll(tag);
        tag.tag.start = pos;
        tag.tag.end = tag.next;
        if (visitTag_ && *visitTag_)
            (*visitTag_)(tag.tag);
        else if (!visit_ && !around_)
            tags_.push_back(tag.tag);
        const bool html = FollowForeign(pos, tag);
        return end ? AfterEndTag(tag) : AfterStartTag(tag, html);
    }

    // The tag's name and attributes by the tokenizer's rules; next stays 0
    // when the page ends inside the tag. Without keep the attributes are
    // passed over, not kept.
    void ReadTag(std::size_t pos, bool end, ReadingTag& tag, bool keep) {
        tag.tag.endTag = end;
        tag.tag.attributes.clear();
        tag.pieces.clear();
        tag.selfClosing = false;
        tag.hasValueAttribute = false;
        tag.next = 0;
        std::size_t i = pos + (end ? 2 : 1);
        const std::size_t nameStart = i;
        while (i < page_.size() && !IsBlank(page_[i]) && page_[i] != u'/' && page_[i] != u'>')
            ++i;
        // Every name is needed, of a tag passed over too: the HTML elements
        // open around svg and math are followed (an end tag of one inside
        // them closes them).
        Lower(page_.substr(nameStart, i - nameStart), tag.tag.name);
        std::size_t markupFrom = pos;
        while (i < page_.size()) {
            const char16_t c = page_[i];
            if (IsBlank(c) || c == u'/') {
                tag.selfClosing = c == u'/' && i + 1 < page_.size() && page_[i + 1] == u'>';
                ++i;
                continue;
            }
            if (c == u'>') {
                tag.AddMarkup(markupFrom, i + 1);
                tag.next = i + 1;
                return;
            }
            tag.selfClosing = false;
            const std::size_t attributeStart = i++;
            while (i < page_.size() && !IsBlank(page_[i]) && page_[i] != u'/' && page_[i] != u'>' &&
                   page_[i] != u'=')
                ++i;
            Tag::Attribute& stored = keep ? tag.tag.attributes.emplace_back() : passed_;
            const std::u16string_view attribute = page_.substr(attributeStart, i - attributeStart);
            if (keep)
                Lower(attribute, stored.name);
            tag.hasValueAttribute =
                tag.hasValueAttribute ||
                (attribute.size() == 5 && StartsWithIgnoringCase(attribute, u"value"));
            stored.start = attributeStart;
            stored.end = i;
            std::size_t j = i;
            while (j < page_.size() && IsBlank(page_[j]))
                ++j;
            if (j == page_.size() || page_[j] != u'=')
                continue;
            ++j;
            while (j < page_.size() && IsBlank(page_[j]))
                ++j;
            if (j == page_.size())
                return;
            char16_t quote = 0;
            std::size_t valueStart = j;
            if (page_[j] == u'"' || page_[j] == u'\'') {
                quote = page_[j];
                valueStart = j + 1;
                const std::size_t close = UnitSearch::Find(page_, valueStart, quote);
                if (close == page_.npos)
                    return;
                stored.valueEnd = close;
                i = close + 1;
            } else {
                while (j < page_.size() && !IsBlank(page_[j]) && page_[j] != u'>')
                    ++j;
                stored.valueEnd = j;
                i = j;
            }
            stored.end = i;
            stored.valueStart = valueStart;
            stored.hasValue = true;
            if (end)
                continue; // an end tag's attributes are dropped: markup
            tag.AddMarkup(markupFrom, valueStart);
            if (valueStart < stored.valueEnd)
                tag.AddPiece(valueStart, stored.valueEnd, Kind::Value, quote,
                             keep ? tag.tag.attributes.size() - 1 : 0);
            markupFrom = stored.valueEnd;
        }
    }

    // What a tag does to the svg and math content open; for a start tag,
    // whether it is an HTML element.
    bool FollowForeign(std::size_t pos, const ReadingTag& tag) {
        const std::u16string& name = tag.tag.name;
        const bool end = tag.tag.endTag;
        const std::size_t attributes = pos + (end ? 2 : 1) + name.size();
        const bool madeHtml =
            !end && foreign_.MadeHtml(name, page_.substr(attributes, tag.next - attributes));
        return foreign_.Tag(name, end, tag.selfClosing, madeHtml);
    }

    std::size_t AfterEndTag(const ReadingTag& tag) {
        const std::u16string& name = tag.tag.name;
        if (!IsSpecial(name))
            return tag.next;
        if (name == u"noscript" && noscript_ > 0)
            --noscript_;
        else if (name == u"template" && template_ > 0)
            --template_;
        else if (name == u"option" || name == u"select")
            optionText_ = false;
        return tag.next;
    }

    // html: the tag is an HTML element, not one of svg or math.
    std::size_t AfterStartTag(const ReadingTag& tag, bool html) {
        const std::u16string& name = tag.tag.name;
        if (!IsSpecial(name)) {
            if (foreign_.Empty())
                optionText_ = false;
            return tag.next;
        }
        if (!html)
            return tag.next;
        const ElementContent content = ContentOf(name);
        switch (content) {
        case ElementContent::ScriptData:
            return RawText(tag.next, ScriptEnd(page_, tag.next, IsTagName), Kind::Raw);
        case ElementContent::RawText:
            return RawText(tag.next, EndTagAt(page_, tag.next, name, IsTagName), Kind::Raw);
        case ElementContent::PlainText:
            return RawText(tag.next, page_.size(), Kind::Raw);
        case ElementContent::RcData:
            // The text of a title is read; a textarea's is a form's value.
            return RawText(tag.next, EndTagAt(page_, tag.next, name, IsTagName),
                           name == u"title" ? Kind::ReadText : Kind::FormText);
        default:
            break;
        }
        if (name == u"noscript")
            ++noscript_;
        else if (name == u"template")
            ++template_;
        optionText_ = name == u"option" && !tag.hasValueAttribute;
        return tag.next;
    }

    // Raw text as one region; the text of title and textarea, whose
    // references are read, with its references as markup.
    std::size_t RawText(std::size_t start, std::size_t end, Kind kind) {
        if (kind == Kind::Raw) {
            Add(start, end, kind);
            KeepTagBefore(start, end);
            return end;
        }
        std::size_t pos = start;
        while (pos < end) {
            const std::size_t length =
                page_[pos] == u'&' ? HtmlText::ReferenceLength(page_.substr(pos, end - pos), false)
                                   : 0;
            if (length) {
                Add(pos, pos + length, Kind::Markup);
                pos += length;
                continue;
            }
            std::size_t next = page_.find(u'&', pos + 1);
            next = std::min(next == page_.npos ? end : next, end);
            Add(pos, next, kind);
            pos = next;
        }
        return end;
    }

    std::u16string_view page_;
    const std::function<void(const Region&)>* visit_;
    const std::function<void(const Tag&)>* visitTag_;
    const std::vector<Span>* around_;
    // Where the reading stops, past the page when it reads the whole.
    std::size_t through_ = std::u16string_view::npos;
    // The tag being read, its room kept from one tag to the next.
    ReadingTag reading_;
    // Where an attribute passed over is read.
    Tag::Attribute passed_;
    // The first span that may still meet a region.
    std::size_t nextSpan_ = 0;
    std::vector<Region> regions_;
    std::vector<Tag> tags_;
    // The svg and math content open where the reading is.
    ForeignContent foreign_{true};
    int noscript_ = 0;
    int template_ = 0;
    bool optionText_ = false;
};

} // namespace

Parsed Parse(std::u16string_view page) {
    return Splitter(page).Run();
}

Parsed ParseAround(std::u16string_view page, const std::vector<Span>& spans) {
    return Splitter(page, nullptr, nullptr, &spans).Run();
}

Parsed ParseThroughSpans(std::u16string_view page, const std::vector<Span>& spans) {
    return Splitter(page, nullptr, nullptr, &spans).ThroughSpans().Run();
}

std::vector<Region> Split(std::u16string_view page) {
    return Parse(page).regions;
}

void ForEachRegion(std::u16string_view page, const std::function<void(const Region&)>& visit,
                   const std::function<void(const Tag&)>& visitTag, const ReadingState* from) {
    Splitter splitter(page, &visit, &visitTag);
    if (from)
        splitter.From(*from);
    splitter.Run();
}

std::optional<Cut> LastCut(std::u16string_view page, const ReadingState& from, std::size_t before,
                           const std::function<void(const Region&)>& visit) {
    // Only the region being read is kept, as for ForEachRegion.
    static const std::function<void(const Region&)> none = [](const Region&) {};
    return Splitter(page, visit ? &visit : &none).From(from).LastCut(before);
}

const Region* Holding(const std::vector<Region>& regions, std::size_t start, std::size_t end) {
    const auto after =
        std::upper_bound(regions.begin(), regions.end(), start,
                         [](std::size_t at, const Region& region) { return at < region.start; });
    if (after == regions.begin())
        return nullptr;
    const Region& region = *(after - 1);
    return end <= region.end ? &region : nullptr;
}

} // namespace HtmlPlaces
