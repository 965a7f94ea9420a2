#include "core/batch/PlacedRewrite.h"

#include "engine/HtmlText.h"
#include "ocr/ReplacedText.h"

#include <algorithm>
#include <map>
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
        Link();
    }

    struct Match {
        std::size_t start;
        std::size_t target;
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
                const std::size_t target = static_cast<std::size_t>(nodes_[node].output);
                matches.push_back({i + 1 - targets[target].size(), target});
            }
        }
        return matches;
    }

private:
    struct Node {
        std::unordered_map<char16_t, int> next;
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
                nodes_.push_back({});
                found = nodes_[node].next.emplace(c, static_cast<int>(nodes_.size() - 1)).first;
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
        for (;;) {
            const auto found = nodes_[state].next.find(c);
            if (found != nodes_[state].next.end())
                return found->second;
            if (state == 0)
                return 0;
            state = nodes_[state].fail;
        }
    }

    std::vector<Node> nodes_;
};

// The spans taken so far, by start.
class Taken {
public:
    bool Overlaps(std::size_t start, std::size_t end) const {
        const auto after = spans_.lower_bound(start);
        if (after != spans_.end() && after->first < end)
            return true;
        return after != spans_.begin() && std::prev(after)->second.end > start;
    }
    // text none: left as it stands; earlier: put in by an earlier rewrite.
    void Take(std::size_t start, std::size_t end, std::optional<std::u16string> text,
              bool earlier = false) {
        spans_.emplace(start, Taking{end, std::move(text), earlier});
    }

    // The page with every span's text; putIn (when given) receives where the
    // result holds what this rewrite and earlier ones put in.
    std::u16string Apply(const std::u16string& page, std::vector<Span>* putIn) const {
        std::u16string out;
        std::size_t copied = 0;
        if (putIn)
            putIn->clear();
        for (const auto& [start, span] : spans_) {
            if (!span.text && !span.earlier)
                continue;
            out.append(page, copied, start - copied);
            const std::size_t from = out.size();
            if (span.text)
                out += *span.text;
            else
                out.append(page, start, span.end - start);
            if (putIn)
                putIn->push_back({from, out.size()});
            copied = span.end;
        }
        out.append(page, copied);
        return out;
    }

private:
    struct Taking {
        std::size_t end;
        std::optional<std::u16string> text;
        bool earlier;
    };
    std::map<std::size_t, Taking> spans_;
};

bool IsLinkTarget(std::u16string_view page, const HtmlPlaces::Region* region, std::size_t start,
                  std::size_t end) {
    constexpr std::size_t scheme = 7; // "mailto:"
    return region && region->kind == HtmlPlaces::Kind::Value && region->attribute == u"href" &&
           region->end == end && region->start + scheme == start &&
           HtmlText::StartsWithIgnoringCase(page.substr(region->start), u"mailto:");
}

// Where a mend's text goes: the occurrence, or the value or attribute around it.
std::pair<std::size_t, std::size_t> SpanOf(const Mend& mend, const Spot& spot, std::size_t start,
                                           std::size_t end) {
    switch (mend.span) {
    case Mend::Span::Occurrence:
        break;
    case Mend::Span::Value:
        return {spot.region->start, spot.region->end};
    case Mend::Span::Attribute:
        return {spot.region->attributeStart, spot.region->end + (spot.region->quote ? 1 : 0)};
    }
    return {start, end};
}

} // namespace

std::u16string Rewrite(const std::u16string& page, const std::vector<std::u16string>& targets,
                       const Mender& mender, const std::function<void(std::size_t)>& turn,
                       Passes* passes) {
    const std::vector<HtmlPlaces::Region> regions = HtmlPlaces::Split(page);
    std::vector<Finder::Match> matches = Finder(targets).Find(page, targets);

    // Longest target first, list order among equals, then left to right.
    std::vector<std::size_t> rank(targets.size());
    std::vector<std::size_t> order(targets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return targets[a].size() > targets[b].size();
    });
    for (std::size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = r;
    std::sort(matches.begin(), matches.end(), [&](const Finder::Match& a, const Finder::Match& b) {
        return rank[a.target] != rank[b.target] ? rank[a.target] < rank[b.target]
                                                : a.start < b.start;
    });

    Taken taken;
    if (passes)
        for (const Span& span : passes->putIn)
            taken.Take(span.start, span.end, std::nullopt, true);
    std::size_t size = page.size();
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const auto [start, target] = matches[m];
        if (turn && (m == 0 || matches[m - 1].target != target))
            turn(target);
        const std::size_t end = start + targets[target].size();
        if (!taken.Overlaps(start, end)) {
            Spot spot;
            spot.region = HtmlPlaces::Holding(regions, start, end);
            spot.linkTarget = IsLinkTarget(page, spot.region, start, end);
            std::optional<Mend> mend = mender(target, spot);
            auto [from, to] = mend ? SpanOf(*mend, spot, start, end) : std::pair{start, end};
            if (mend && (from != start || to != end) && taken.Overlaps(from, to)) {
                mend.reset();
                std::tie(from, to) = std::pair{start, end};
            }
            if (mend) {
                size = size - (to - from) + mend->text.size();
                if (passes && size > passes->limit)
                    throw ResultTooLarge(passes->limit);
            }
            taken.Take(from, to, mend ? std::optional(std::move(mend->text)) : std::nullopt);
        }
    }
    return taken.Apply(page, passes ? &passes->putIn : nullptr);
}

} // namespace PlacedRewrite
