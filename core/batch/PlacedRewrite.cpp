#include "core/batch/PlacedRewrite.h"

#include "core/ocr/ReplacedText.h"
#include "engine/HtmlText.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace PlacedRewrite {
namespace {

// Finds every occurrence of every target in one walk of the text (the
// automaton of Aho and Corasick).
class Finder {
public:
    explicit Finder(const std::vector<std::u16string>& targets) : nodes_(1) {
        for (std::size_t t = 0; t < targets.size(); ++t)
            Insert(targets[t], t);
        for (const auto& [c, child] : nodes_[0].next)
            fromRoot_[c] = child;
        Link();
    }

    struct Match {
        static constexpr std::uint32_t NoRegion = UINT32_MAX;
        std::size_t start;
        std::uint32_t target;
        std::uint32_t region = NoRegion;
    };

    // Every match, ending positions in order.
    std::vector<Match> Find(std::u16string_view text,
                            const std::vector<std::u16string>& targets) const {
        std::vector<Match> matches;
        int state = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            state = Next(state, text[i]);
            for (int node = nodes_[state].output >= 0 ? state : nodes_[state].outputLink; node > 0;
                 node = nodes_[node].outputLink) {
                const auto target = static_cast<std::uint32_t>(nodes_[node].output);
                matches.push_back({i + 1 - targets[target].size(), target});
            }
        }
        return matches;
    }

private:
    struct Node {
        std::unordered_map<char16_t, int> next;
        // The first child, looked at before next: most nodes have no other.
        char16_t firstChar = 0;
        int firstChild = -1;
        int fail = 0;
        int output = -1;     // the target ending here
        int outputLink = -1; // the nearest suffix node with an output
    };

    void Insert(const std::u16string& target, std::size_t index) {
        if (target.empty())
            return;
        int node = 0;
        for (char16_t c : target) {
            auto found = nodes_[node].next.find(c);
            if (found == nodes_[node].next.end()) {
                const int child = static_cast<int>(nodes_.size());
                nodes_.push_back({});
                found = nodes_[node].next.emplace(c, child).first;
                if (nodes_[node].firstChild < 0) {
                    nodes_[node].firstChar = c;
                    nodes_[node].firstChild = child;
                }
            }
            node = found->second;
        }
        // A target listed twice is found once, under its first place.
        if (nodes_[node].output < 0)
            nodes_[node].output = static_cast<int>(index);
    }

    void Link() {
        std::vector<int> queue;
        for (const auto& [c, child] : nodes_[0].next)
            queue.push_back(child);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            const int fail = nodes_[node].fail;
            nodes_[node].outputLink = nodes_[fail].output >= 0 ? fail : nodes_[fail].outputLink;
            for (const auto& [c, child] : nodes_[node].next) {
                nodes_[child].fail = Next(fail, c);
                queue.push_back(child);
            }
        }
    }

    int Next(int state, char16_t c) const {
        for (; state != 0; state = nodes_[state].fail) {
            const Node& node = nodes_[state];
            if (node.firstChar == c && node.firstChild >= 0)
                return node.firstChild;
            if (node.next.size() > 1)
                if (const auto found = node.next.find(c); found != node.next.end())
                    return found->second;
        }
        return fromRoot_[c];
    }

    std::vector<Node> nodes_;
    // The root's moves for every character: the text mostly stays there.
    std::vector<int> fromRoot_ = std::vector<int>(0x10000, 0);
};

// Each distinct text the rewrite puts in, held once however often it goes in.
class Texts {
public:
    std::uint32_t Index(std::u16string&& text) {
        const auto found = index_.find(text);
        if (found != index_.end())
            return found->second;
        const auto index = static_cast<std::uint32_t>(texts_.size());
        index_.emplace(texts_.emplace_back(std::move(text)), index);
        return index;
    }
    const std::u16string& operator[](std::uint32_t index) const { return texts_[index]; }

private:
    std::deque<std::u16string> texts_; // stays where it is as it grows
    std::unordered_map<std::u16string_view, std::uint32_t> index_;
};

// The spans taken so far, by start, each with the index of its text.
class Taken {
public:
    // What a span holds that is no text of this rewrite.
    static constexpr std::uint32_t AsItStands = UINT32_MAX;  // left as it stands
    static constexpr std::uint32_t Earlier = UINT32_MAX - 1; // put in by an earlier rewrite

    bool Overlaps(std::size_t start, std::size_t end) const {
        const auto after = After(start);
        if (after != spans_.end() && after->first < end)
            return true;
        return after != spans_.begin() && std::prev(after)->second.end > start;
    }
    void Take(std::size_t start, std::size_t end, std::uint32_t text) {
        next_ = std::next(spans_.emplace_hint(After(start), start, Taking{end, text}));
    }

    // The page with every span's text, in pieces handed to put in order;
    // putIn (when given) receives where the result holds what this rewrite
    // and earlier ones put in.
    template <typename Put>
    void Apply(std::u16string_view page, const Texts& texts, const Put& put,
               std::vector<Span>* putIn) const {
        std::size_t copied = 0, written = 0;
        const auto out = [&](std::u16string_view piece) {
            put(piece);
            written += piece.size();
        };
        if (putIn)
            putIn->clear();
        for (const auto& [start, span] : spans_) {
            if (span.text == AsItStands)
                continue;
            out(page.substr(copied, start - copied));
            const std::size_t from = written;
            out(span.text == Earlier ? page.substr(start, span.end - start)
                                     : std::u16string_view(texts[span.text]));
            if (putIn)
                putIn->push_back({from, written});
            copied = span.end;
        }
        out(page.substr(copied));
    }

private:
    struct Taking {
        std::size_t end;
        std::uint32_t text;
    };
    using Spans = std::map<std::size_t, Taking>;

    // The first span that starts at start or after it. A target's matches
    // come from left to right, so it is mostly the one after the span taken
    // last, which is tried before the tree is searched.
    Spans::const_iterator After(std::size_t start) const {
        if ((next_ == spans_.end() || next_->first >= start) &&
            (next_ == spans_.begin() || std::prev(next_)->first < start))
            return next_;
        return spans_.lower_bound(start);
    }

    Spans spans_;
    Spans::const_iterator next_ = spans_.end();
};

// Whether the occurrence comes right after "mailto:" at the start of an href.
bool IsMailtoAddress(std::u16string_view page, const HtmlPlaces::Region* region,
                     std::size_t start) {
    constexpr std::size_t scheme = 7; // "mailto:"
    return region && region->kind == HtmlPlaces::Kind::Value && region->attribute == u"href" &&
           region->start + scheme == start &&
           HtmlText::StartsWithIgnoringCase(page.substr(region->start), u"mailto:");
}

// Whether an occurrence in an attribute value starts inside a character
// reference there ("&#x3finfo@example.com"): the browser reads the
// reference's characters as one, so the occurrence is none it sees. Only the
// last "&" before it can start such a reference.
bool StartsInReference(std::u16string_view page, const HtmlPlaces::Region& region,
                       std::size_t start) {
    const std::u16string_view before = page.substr(region.start, start - region.start);
    const std::size_t amp = before.rfind(u'&');
    if (amp == std::u16string_view::npos)
        return false;
    const std::size_t from = region.start + amp;
    return HtmlText::ReferenceLength(page.substr(from, region.end - from), true) > start - from;
}

// Where a mend's text goes: the occurrence, or the value or attribute around it.
std::pair<std::size_t, std::size_t> SpanOf(const Mend& mend, const Spot& spot, std::size_t start,
                                           std::size_t end) {
    switch (mend.span) {
    case Mend::Span::Occurrence:
        break;
    case Mend::Span::Value:
        return {spot.region->start, spot.region->end};
    case Mend::Span::ValueStart:
        return {spot.region->start, end};
    case Mend::Span::Attribute:
        return {spot.region->attributeStart, spot.region->end + (spot.region->quote ? 1 : 0)};
    }
    return {start, end};
}

// The region holding each match, for matches in page order: only the
// regions that hold one are kept, and each match is told its region's index
// (NoRegion when it crosses from one region into another). walk hands its
// visit the page's regions in order.
template <typename Walk>
std::vector<HtmlPlaces::Region> HoldingRegions(const std::vector<std::u16string>& targets,
                                               std::vector<Finder::Match>& matches,
                                               const Walk& walk) {
    std::vector<HtmlPlaces::Region> held;
    // At most one for each match: a page dense with addresses would
    // otherwise hold twice as many while the list grows.
    held.reserve(matches.size());
    std::size_t m = 0;
    walk([&](const HtmlPlaces::Region& region) {
        for (; m < matches.size() && matches[m].start < region.end; ++m) {
            Finder::Match& match = matches[m];
            if (match.start < region.start ||
                match.start + targets[match.target].size() > region.end)
                continue;
            if (held.empty() || held.back().start != region.start)
                held.push_back(region);
            match.region = static_cast<std::uint32_t>(held.size() - 1);
        }
    });
    return held;
}

// Every match in text, by where it starts.
std::vector<Finder::Match> MatchesIn(std::u16string_view text,
                                     const std::vector<std::u16string>& targets) {
    std::vector<Finder::Match> matches = Finder(targets).Find(text, targets);
    std::sort(matches.begin(), matches.end(),
              [](const Finder::Match& a, const Finder::Match& b) { return a.start < b.start; });
    return matches;
}

// Matches in page order put in the order of the turns: the longest target
// first, list order among equals, each target's matches left to right.
std::vector<Finder::Match> ByTurn(const std::vector<Finder::Match>& matches,
                                  const std::vector<std::u16string>& targets) {
    std::vector<std::size_t> order(targets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return targets[a].size() > targets[b].size();
    });
    // Where each target's matches begin among the sorted ones.
    std::vector<std::size_t> first(targets.size() + 1);
    for (const Finder::Match& match : matches)
        ++first[match.target + 1];
    std::vector<std::size_t> begin(targets.size());
    for (std::size_t r = 0, at = 0; r < order.size(); ++r) {
        begin[order[r]] = at;
        at += first[order[r] + 1];
    }
    std::vector<Finder::Match> sorted(matches.size());
    for (const Finder::Match& match : matches)
        sorted[begin[match.target]++] = match;
    return sorted;
}

} // namespace

struct Rewritten::Plan {
    Taken taken;
    Texts texts;
    std::size_t size = 0;
    // Nothing to rewrite: what earlier rewrites put in stays where it is.
    bool none = false;
};

Rewritten::Rewritten(std::u16string_view page) : page_(page), plan_(std::make_unique<Plan>()) {}
Rewritten::Rewritten(Rewritten&&) noexcept = default;
Rewritten::~Rewritten() = default;

std::u16string Rewritten::Text(Passes* passes) const {
    if (plan_->none)
        return std::u16string(page_);
    std::u16string out;
    out.reserve(plan_->size);
    plan_->taken.Apply(
        page_, plan_->texts, [&out](std::u16string_view piece) { out += piece; },
        passes ? &passes->putIn : nullptr);
    return out;
}

void Rewritten::WriteTo(const std::function<void(std::u16string_view)>& sink) const {
    // Pieces between two occurrences are short: the sink gets runs of a useful length.
    constexpr std::size_t Run = 1 << 16;
    std::u16string run;
    plan_->taken.Apply(
        page_, plan_->texts,
        [&](std::u16string_view piece) {
            if (run.size() + piece.size() > Run) {
                sink(run);
                run.clear();
            }
            if (piece.size() > Run)
                sink(piece);
            else
                run += piece;
        },
        nullptr);
    sink(run);
}

std::u16string Rewrite(const std::u16string& page, const std::vector<std::u16string>& targets,
                       const Mender& mender, const std::function<void(std::size_t)>& turn,
                       Passes* passes) {
    return Planned(page, targets, mender, turn, passes).Text(passes);
}

// Works out a rewrite of page from its matches, their regions held.
struct Planner {
    static Rewritten Made(std::u16string_view page, const std::vector<std::u16string>& targets,
                          std::vector<Finder::Match> matches,
                          const std::vector<HtmlPlaces::Region>& held, const Mender& mender,
                          const std::function<void(std::size_t)>& turn, Passes* passes);
};

Rewritten Planned(const std::u16string& page, const std::vector<std::u16string>& targets,
                  const Mender& mender, const std::function<void(std::size_t)>& turn,
                  Passes* passes, const HtmlPlaces::ReadingState* reading) {
    std::vector<Finder::Match> matches = MatchesIn(page, targets);
    const std::vector<HtmlPlaces::Region> held =
        matches.empty() ? std::vector<HtmlPlaces::Region>()
                        : HoldingRegions(targets, matches, [&](const auto& visit) {
                              HtmlPlaces::ForEachRegion(page, visit, {}, reading);
                          });
    return Planner::Made(page, targets, std::move(matches), held, mender, turn, passes);
}

std::optional<std::pair<Rewritten, HtmlPlaces::Cut>>
PlannedToCut(std::u16string_view text, const std::vector<std::u16string>& targets,
             const Mender& mender, const std::function<void(std::size_t)>& turn,
             const HtmlPlaces::ReadingState& state, std::size_t before) {
    // No match crosses a cut: those before it are in the text before.
    std::vector<Finder::Match> matches = MatchesIn(text.substr(0, before), targets);
    // One walk finds the cut and the regions of the matches before it.
    std::optional<HtmlPlaces::Cut> cut;
    const std::vector<HtmlPlaces::Region> held =
        HoldingRegions(targets, matches, [&](const auto& visit) {
            if (before < text.size()) {
                cut = HtmlPlaces::LastCut(text, state, before, visit);
                return;
            }
            HtmlPlaces::ForEachRegion(text, visit, {}, &state);
            cut = HtmlPlaces::Cut{text.size(), {}};
        });
    if (!cut)
        return std::nullopt;
    const std::size_t at = cut->at;
    matches.erase(std::find_if(matches.begin(), matches.end(),
                               [at](const Finder::Match& match) { return match.start >= at; }),
                  matches.end());
    return std::pair{
        Planner::Made(text.substr(0, at), targets, std::move(matches), held, mender, turn, nullptr),
        std::move(*cut)};
}

Rewritten Planner::Made(std::u16string_view page, const std::vector<std::u16string>& targets,
                        std::vector<Finder::Match> matches,
                        const std::vector<HtmlPlaces::Region>& held, const Mender& mender,
                        const std::function<void(std::size_t)>& turn, Passes* passes) {
    Rewritten rewritten(page);
    Rewritten::Plan& plan = *rewritten.plan_;
    if (matches.empty()) {
        plan.none = true;
        return rewritten;
    }
    matches = ByTurn(matches, targets);

    Taken& taken = plan.taken;
    Texts& texts = plan.texts;
    if (passes)
        for (const Span& span : passes->putIn)
            taken.Take(span.start, span.end, Taken::Earlier);
    std::size_t size = page.size();
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const Finder::Match& match = matches[m];
        const std::size_t start = match.start;
        const std::size_t target = match.target;
        if (turn && (m == 0 || matches[m - 1].target != match.target))
            turn(target);
        const std::size_t end = start + targets[target].size();
        if (taken.Overlaps(start, end))
            continue;
        Spot spot;
        spot.region = match.region == Finder::Match::NoRegion ? nullptr : &held[match.region];
        if (spot.region && spot.region->kind == HtmlPlaces::Kind::Value &&
            StartsInReference(page, *spot.region, start))
            spot.region = nullptr; // as if it crossed from the reference into the text
        spot.start = start;
        if (IsMailtoAddress(page, spot.region, start)) {
            spot.linkTarget = spot.region->end == end;
            spot.linkAddress = end < spot.region->end && page[end] == u'?';
            spot.scheme = page.substr(spot.region->start, start - spot.region->start);
        }
        std::optional<Mend> mend = mender(target, spot);
        auto [from, to] = mend ? SpanOf(*mend, spot, start, end) : std::pair{start, end};
        if (mend && (from != start || to != end) && taken.Overlaps(from, to)) {
            mend.reset();
            std::tie(from, to) = std::pair{start, end};
        }
        if (!mend) {
            taken.Take(from, to, Taken::AsItStands);
            continue;
        }
        size = size - (to - from) + mend->text.size();
        if (passes && size > passes->limit)
            throw ResultTooLarge(passes->limit);
        taken.Take(from, to, texts.Index(std::move(mend->text)));
    }
    plan.size = size;
    return rewritten;
}

} // namespace PlacedRewrite
