#include "core/batch/ExposedAddresses.h"

#include "core/batch/HarvesterView.h"
#include "core/batch/HtmlPlaces.h"
#include "core/batch/HtmlSteps.h"
#include "core/batch/PageScan.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/UnitSearch.h"
#include "core/text/Utf.h"
#include "engine/HtmlText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace RiskCheck {
namespace {

using HtmlPlaces::Kind;

// A part of the page, from start to before end: an address's place, or what a
// marker passes over.
using Range = cSearchMA::Place;

// The elements that never have an end tag.
bool IsVoidElement(const std::u16string& name) {
    static const std::u16string_view names[] = {u"area",  u"base",   u"br",    u"col",  u"embed",
                                                u"hr",    u"img",    u"input", u"link", u"meta",
                                                u"param", u"source", u"track", u"wbr",  u"keygen"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The marker word of a comment's text, or nothing when it is no marker. The
// CDN's markers read as the program's own start and end.
std::optional<std::u16string> MarkerOf(std::u16string_view comment) {
    std::u16string text;
    for (char16_t c : comment)
        text += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && HtmlText::IsBlank(text[at]))
            ++at;
    };
    skipBlanks();
    std::size_t end = text.size();
    while (end > at && HtmlText::IsBlank(text[end - 1]))
        --end;
    const std::u16string_view word = std::u16string_view(text).substr(at, end - at);
    if (word == u"email_off")
        return u"ignore-start";
    if (word == u"/email_off")
        return u"ignore-end";
    constexpr std::u16string_view prefix = u"ventlecraft:";
    if (!word.starts_with(prefix))
        return std::nullopt;
    at += prefix.size();
    skipBlanks();
    return text.substr(at, end - at);
}

// The element that starts with the first start tag at or after from, through
// its end tag; only its start tag when it has none.
std::optional<Range> ElementFrom(std::u16string_view page, const std::vector<HtmlPlaces::Tag>& tags,
                                 std::size_t from) {
    auto tag =
        std::lower_bound(tags.begin(), tags.end(), from,
                         [](const HtmlPlaces::Tag& t, std::size_t at) { return t.start < at; });
    while (tag != tags.end() && tag->endTag)
        ++tag;
    if (tag == tags.end())
        return std::nullopt;
    const bool selfClosing = tag->end >= 2 && page[tag->end - 2] == u'/';
    if (IsVoidElement(tag->name) || selfClosing)
        return Range{tag->start, tag->end};
    int depth = 0;
    for (auto next = tag; next != tags.end(); ++next) {
        if (next->name != tag->name)
            continue;
        depth += next->endTag ? -1 : 1;
        if (depth == 0)
            return Range{tag->start, next->end};
    }
    return Range{tag->start, tag->end};
}

// The parts of the page its markers pass over; the whole page for ignore-file.
std::vector<Range> IgnoredRanges(std::u16string_view page, const HtmlPlaces::Parsed& parsed) {
    std::vector<Range> ranges;
    // Where an ignore-start passes over from; npos when none is open.
    std::size_t openFrom = std::u16string_view::npos;
    for (const HtmlPlaces::Region& region : parsed.regions) {
        if (region.kind != Kind::Comment)
            continue;
        const auto marker = MarkerOf(page.substr(region.start, region.end - region.start));
        if (!marker)
            continue;
        if (*marker == u"ignore-file")
            return {Range{0, page.size()}};
        if (*marker == u"ignore") {
            if (const auto element = ElementFrom(page, parsed.tags, region.end))
                ranges.push_back(*element);
        } else if (*marker == u"ignore-start") {
            openFrom = std::min(openFrom, region.end);
        } else if (*marker == u"ignore-end" && openFrom != page.npos) {
            ranges.push_back({openFrom, region.start});
            openFrom = page.npos;
        }
    }
    // A start without an end passes over the rest of the page.
    if (openFrom != page.npos)
        ranges.push_back({openFrom, page.size()});
    return ranges;
}

bool Ignored(const std::vector<Range>& ranges, std::size_t start, std::size_t end) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const Range& r) { return r.start <= start && end <= r.end; });
}

// The raw text's element: the start tag right before it.
std::string RawElement(const HtmlPlaces::Parsed& parsed, const HtmlPlaces::Region& region) {
    auto after =
        std::lower_bound(parsed.tags.begin(), parsed.tags.end(), region.start,
                         [](const HtmlPlaces::Tag& t, std::size_t at) { return t.start < at; });
    if (after != parsed.tags.begin() && std::prev(after)->end == region.start &&
        std::prev(after)->name == u"script")
        return "script";
    if (after != parsed.tags.begin() && std::prev(after)->end == region.start &&
        std::prev(after)->name == u"style")
        return "style";
    // xmp and plaintext show their raw text as it stands.
    return "text";
}

std::string WhereOf(const HtmlPlaces::Parsed& parsed, const HtmlPlaces::Region* region) {
    if (!region)
        return "text";
    switch (region->kind) {
    case Kind::Comment:
        return "comment";
    case Kind::Value:
        if (region->attribute == u"href")
            return "link target";
        return "attribute " + Utf::ToUtf8(region->attribute);
    case Kind::Raw:
        return RawElement(parsed, *region);
    default:
        return "text";
    }
}

// Moves line and column from the character at `at` on to the one at `to`,
// which is never the LF of a CR LF. A line ends at CR LF, CR or LF.
class Position {
public:
    explicit Position(std::u16string_view text) : text_(text) {}
    void MoveTo(std::size_t to) {
        if (to <= at_)
            return;
        // Most of the way holds no line break: the column counts from the last one.
        const std::u16string_view way = text_.substr(at_, to - at_);
        line_ += UnitSearch::LineEnds(text_, at_, to);
        std::size_t from = way.find_last_of(u"\r\n");
        if (from == way.npos) {
            from = 0;
        } else {
            column_ = 1;
            ++from;
        }
        for (const char16_t c : way.substr(from))
            column_ += c < 0xDC00 || c > 0xDFFF;
        at_ = to;
    }
    std::size_t Line() const { return line_; }
    std::size_t Column() const { return column_; }

private:
    std::u16string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 1;
};

bool HoldsMarker(std::u16string_view page, const HtmlPlaces::Parsed& parsed) {
    return std::any_of(parsed.regions.begin(), parsed.regions.end(), [&](const auto& region) {
        if (region.kind != Kind::Comment)
            return false;
        const std::u16string_view comment = page.substr(region.start, region.end - region.start);
        // Most comments are told at their first word, without a copy.
        std::size_t at = 0;
        while (at < comment.size() && HtmlText::IsBlank(comment[at]))
            ++at;
        return at < comment.size() &&
               ((comment[at] | 0x20) == u'v' || (comment[at] | 0x20) == u'e' ||
                comment[at] == u'/') &&
               MarkerOf(comment);
    });
}

// Whether "ignore-file", in any letters, stands in text from `from` on: told
// from its "-", rare in text, the letters around which are then compared.
bool MayHoldFileMarker(std::u16string_view text, std::size_t from) {
    constexpr std::u16string_view word = u"ignore-file";
    constexpr std::size_t dash = word.find(u'-');
    for (std::size_t at = UnitSearch::Find(text, from + dash, u'-'); at != text.npos;
         at = UnitSearch::Find(text, at + 1, u'-')) {
        if (HtmlText::StartsWithIgnoringCase(text.substr(at - dash), word))
            return true;
    }
    return false;
}

// An address found before the opt-outs and the rule of what is an address
// are applied.
struct Found {
    std::size_t start;
    std::size_t end;
    std::u16string address;
    Protection protection;
};

bool Overlaps(const std::vector<Range>& ranges, std::size_t start, std::size_t end) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const Range& r) { return r.start < end && start < r.end; });
}

// The addresses a decoding harvester reads where the plain search finds
// none, in page order.
std::vector<Found> WeakAddresses(const std::u16string& text, const std::vector<Range>& plain) {
    std::vector<Found> weak;
    if (const std::optional<HarvesterView::Mapped> decoded = HarvesterView::Decoded(text)) {
        for (const auto [start, end] : cSearchMA::AddressPlaces(decoded->text)) {
            const std::size_t from = decoded->from[start], to = decoded->from[end];
            // Nothing decoded inside: the plain search has it.
            if (to - from == end - start || Overlaps(plain, from, to))
                continue;
            weak.push_back({from, to, decoded->text.substr(start, end - start), Protection::Weak});
        }
    }
    for (const HarvesterView::HiddenText& form : HarvesterView::CloudflareForms(text))
        for (const auto [start, end] : cSearchMA::AddressPlaces(form.text))
            weak.push_back(
                {form.start, form.end, form.text.substr(start, end - start), Protection::Weak});
    return weak;
}

// The region of a found address: the one that holds it, or else the first
// it meets that is no reference (which a weak address is cut by).
const HtmlPlaces::Region* PlaceOf(const std::vector<HtmlPlaces::Region>& regions, std::size_t start,
                                  std::size_t end) {
    if (const HtmlPlaces::Region* region = HtmlPlaces::Holding(regions, start, end))
        return region;
    auto region =
        std::lower_bound(regions.begin(), regions.end(), start,
                         [](const HtmlPlaces::Region& r, std::size_t at) { return r.end <= at; });
    for (; region != regions.end() && region->start < end; ++region)
        if (region->kind != Kind::Markup)
            return &*region;
    return nullptr;
}

// The parses of the last few steps of a page, each read alone: the steps
// that hold addresses repeat (the same link on every page of a footer), and
// the same bytes parse alike wherever they stand.
class StepParses {
public:
    const HtmlPlaces::Parsed& Of(std::string_view step) {
        for (Known& known : known_)
            if (known.bytes.data() && known.bytes == step)
                return known.parsed;
        Known& known = known_[next_];
        next_ = (next_ + 1) % known_.size();
        known.bytes = step;
        known.parsed = HtmlPlaces::Parse(Utf::FromUtf8(step));
        return known.parsed;
    }

private:
    struct Known {
        std::string_view bytes;
        HtmlPlaces::Parsed parsed;
    };
    std::array<Known, 8> known_;
    std::size_t next_ = 0;
};

bool Reachable(Kind kind) {
    return kind != Kind::Raw && kind != Kind::Markup;
}

// Whether a region of page that encoding reaches holds one of the places (in
// page order) whole, as Holding finds it among the regions of Split: the
// region a place starts in is the last that starts at or before it. The
// regions are read one at a time and none is kept, which on a page of many
// tags is most of what a whole parse holds.
bool HoldsAnyWhereReached(std::u16string_view page, const std::vector<Range>& places) {
    auto next = places.begin();
    bool found = false;
    // The end and kind of the last region that starts at or before the next
    // place, once one has been read.
    std::optional<std::pair<std::size_t, Kind>> last;
    const auto decideBefore = [&](std::size_t start) {
        for (; next != places.end() && next->start < start; ++next)
            found = found || (last && next->end <= last->first && Reachable(last->second));
    };
    HtmlPlaces::ForEachRegion(page, [&](const HtmlPlaces::Region& region) {
        decideBefore(region.start);
        last.emplace(region.end, region.kind);
    });
    decideBefore(page.size() + 1);
    return found;
}

} // namespace

bool HoldsReachableAddress(const std::u16string& text) {
    const std::vector<Range> ranges = cSearchMA::AddressPlaces(text);
    if (ranges.empty())
        return false;
    // What stands before a place decides it, so the page up to the first
    // address tells its place. The cut goes on to the next ">", closing the
    // tag of an address in an attribute value, the most common place; a tag
    // the cut still leaves open reads as markup, which sends the question on
    // to the whole page.
    const std::size_t close = UnitSearch::Find(text, ranges[0].end, u'>');
    const std::u16string_view before =
        std::u16string_view(text).substr(0, close == text.npos ? text.size() : close + 1);
    return HoldsAnyWhereReached(before, {ranges[0]}) || HoldsAnyWhereReached(text, ranges);
}

std::vector<Exposed> ExposedAddresses(const std::u16string& text, bool plainOnly) {
    // A handle's address counts: a harvester takes it.
    const std::optional<std::u16string> opened = HarvesterView::HandlesOpened(text);
    const std::vector<Range> plain = cSearchMA::AddressPlaces(opened ? *opened : text);
    std::vector<Found> found = plainOnly ? std::vector<Found>{} : WeakAddresses(text, plain);
    if (plain.empty() && found.empty())
        return {};
    HtmlPlaces::Parsed parsed;
    bool markers = false;
    if (found.empty()) {
        // Without a marker only the places of the addresses are asked about;
        // a marker asks for the elements after it, so for the whole page.
        std::vector<HtmlPlaces::Span> spans;
        for (const auto [start, end] : plain)
            spans.push_back({start, end});
        // After the last address only an ignore-file marker changes what is
        // reported; where none may stand there, the rest is not read.
        parsed = MayHoldFileMarker(text, plain.back().end)
                     ? HtmlPlaces::ParseAround(text, spans)
                     : HtmlPlaces::ParseThroughSpans(text, spans);
        markers = HoldsMarker(text, parsed);
        if (markers)
            parsed = HtmlPlaces::Parse(text);
    } else {
        parsed = HtmlPlaces::Parse(text);
        markers = HoldsMarker(text, parsed);
    }
    for (const auto [start, end] : plain)
        found.push_back({start, end, text.substr(start, end - start), Protection::None});
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.start < b.start; });
    const std::vector<Range> ignored = markers ? IgnoredRanges(text, parsed) : std::vector<Range>{};
    std::vector<Exposed> exposed;
    Position position(text);
    for (Found& address : found) {
        if (Ignored(ignored, address.start, address.end) ||
            !HarvesterView::IsAddress(address.address))
            continue;
        position.MoveTo(address.start);
        const HtmlPlaces::Region* region = PlaceOf(parsed.regions, address.start, address.end);
        exposed.push_back({std::move(address.address), address.start, address.end,
                           address.protection, position.Line(), position.Column(),
                           WhereOf(parsed, region)});
    }
    return exposed;
}

std::optional<std::vector<Exposed>> PlainExposedInUtf8(std::string_view page) {
    // A handle's address counts: a harvester takes it.
    const std::vector<Range> plain = HarvesterView::OpenedAddressPlaces(page);
    std::vector<Exposed> exposed;
    exposed.reserve(plain.size());
    HtmlPlaces::StepWalk walk(page);
    // Whether the page is UTF-8 and holds no marker is told on the way.
    PageScan scan(page);
    // The step last asked about, its parse alone, and the unit it starts at.
    std::optional<HtmlPlaces::Step> lastStep;
    const HtmlPlaces::Parsed* parsed = nullptr;
    std::size_t stepUnit = 0;
    StepParses parses;
    for (const auto [start, end] : plain) {
        // An address is ASCII: one unit a byte.
        std::u16string address(page.begin() + static_cast<std::ptrdiff_t>(start),
                               page.begin() + static_cast<std::ptrdiff_t>(end));
        if (!HarvesterView::IsAddress(address))
            continue;
        scan.MoveTo(start);
        const std::optional<HtmlPlaces::Step> step = walk.Holding(start, scan.Switches());
        scan.ForgetSwitches();
        if (!step)
            return std::nullopt;
        const std::size_t unit = scan.Unit();
        if (step != lastStep) {
            stepUnit = unit - PageScan::UnitsOf(page, step->start, start);
            parsed = &parses.Of(page.substr(step->start, step->end - step->start));
            lastStep = step;
        }
        const std::size_t inStep = unit - stepUnit;
        const HtmlPlaces::Region* region =
            PlaceOf(parsed->regions, inStep, inStep + address.size());
        exposed.push_back({std::move(address), unit, unit + end - start, Protection::None,
                           scan.Line(), scan.Column(), WhereOf(*parsed, region)});
    }
    if (!scan.PlainPage())
        return std::nullopt;
    return exposed;
}

const char* ProtectionName(Protection protection) {
    switch (protection) {
    case Protection::None:
        return "none";
    case Protection::Weak:
        return "weak";
    default:
        return "strong";
    }
}

bool MayHoldPlainAddress(std::string_view bytes) {
    return std::memchr(bytes.data(), '@', bytes.size()) != nullptr ||
           std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
}

bool MayHoldAddress(std::string_view bytes) {
    if (MayHoldPlainAddress(bytes))
        return true;
    // The weak forms of "@" ("&#64;", "&#x40;", "%40", "\u0040", "&commat;")
    // and the CDN's hex form, which may hide one anywhere.
    for (const std::string_view form : {"64", "40", "commat", "cfemail", "email-protection"})
        if (bytes.find(form) != bytes.npos)
            return true;
    return false;
}

std::size_t DroppedLeadingLines(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return 0; // UTF-16 keeps its leading lines
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'); ++lines)
        at += bytes.substr(at).starts_with("\r\n") ? 2 : 1;
    return lines;
}

} // namespace RiskCheck
