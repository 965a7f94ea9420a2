#pragma once

#include "core/batch/HtmlPlaces.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Rewrites the occurrences of a list of target strings in a page, each by
// where it stands. The longest target goes first (targets of one length in
// list order), each target's occurrences from left to right; an occurrence
// that overlaps one taken before is not one, and nothing a rewrite put in is
// searched again. So a shorter address never matches inside a longer one
// that holds it, and the cost is one walk of the page for all targets.
namespace PlacedRewrite {

struct Spot {
    // The region holding the whole occurrence; null when it crosses regions,
    // or starts inside a character reference of an attribute value.
    const HtmlPlaces::Region* region = nullptr;
    // Where the occurrence starts in the page.
    std::size_t start = 0;
    // The occurrence is the whole value of an href after "mailto:" (in any
    // letter case): a mail link's target.
    bool linkTarget = false;
    // The occurrence is a mail link's address followed by header fields
    // ("?subject=..."): the value from "mailto:" up to the fields.
    bool linkAddress = false;
    // For a link target or address: "mailto:" in the letters the page wrote
    // it in.
    std::u16string scheme;
};

struct Mend {
    // What the text replaces: the occurrence, the attribute value holding it,
    // the value up to the occurrence's end (a link address with its scheme),
    // or the whole attribute with its name (the blank before it is kept).
    enum class Span { Occurrence, Value, ValueStart, Attribute };
    std::u16string text;
    Span span = Span::Occurrence;
};

// What an occurrence of targets[target] becomes, or nothing to leave it as it
// stands (it is still taken: no shorter target is looked for inside it).
using Mender = std::function<std::optional<Mend>(std::size_t target, const Spot& spot)>;

// Where a text holds what a rewrite put in: [start, end).
struct Span {
    std::size_t start;
    std::size_t end;
};

// What rewrites made one after another on one page share. putIn holds the
// spans of the page that earlier rewrites put in, in order: no occurrence is
// looked for in them, so the rewrites never work on each other's text (a
// replacement that holds its own target cannot make the page grow from one
// to the next); each rewrite leaves there the spans of its result that it or
// an earlier one put in. limit: the length the page may not grow past.
struct Passes {
    std::vector<Span> putIn;
    std::size_t limit = static_cast<std::size_t>(-1);
};

// turn, when set, is told each target whose occurrences are about to be
// rewritten, in the order of the turns (a target found nowhere has none).
// Throws ResultTooLarge, before the result is made, when it would be longer
// than the limit of passes.
std::u16string Rewrite(const std::u16string& page, const std::vector<std::u16string>& targets,
                       const Mender& mender, const std::function<void(std::size_t)>& turn = {},
                       Passes* passes = nullptr);

// A rewrite worked out, every mend made, but not yet applied: its result can
// be had whole or handed on in pieces without ever being whole in memory.
// It reads the page it was made from, which must outlive it.
class Rewritten {
public:
    Rewritten(Rewritten&&) noexcept;
    ~Rewritten();

    // The result, as Rewrite gives it; passes then holds what it put in.
    std::u16string Text(Passes* passes = nullptr) const;
    // The result in pieces, in order (passes are not told where it put in).
    void WriteTo(const std::function<void(std::u16string_view)>& sink) const;

private:
    struct Plan;
    friend struct Planner;
    explicit Rewritten(std::u16string_view page);

    std::u16string_view page_;
    std::unique_ptr<Plan> plan_;
};

// As Rewrite, the result left to be applied. from, when set, is where the
// reading of the whole page stands at the start of page, a part of it from
// a cut (HtmlPlaces::Cut): the regions are then those of the whole page.
Rewritten Planned(const std::u16string& page, const std::vector<std::u16string>& targets,
                  const Mender& mender, const std::function<void(std::size_t)>& turn = {},
                  Passes* passes = nullptr, const HtmlPlaces::ReadingState* from = nullptr);

// Planned on the text up to its last cut (HtmlPlaces::Cut) at or before
// before, text being read from state; none, with nothing made, when no cut
// stands there. Where before is not inside text, on the whole of it (the
// rest of a page). text must outlive the result.
std::optional<std::pair<Rewritten, HtmlPlaces::Cut>>
PlannedToCut(std::u16string_view text, const std::vector<std::u16string>& targets,
             const Mender& mender, const std::function<void(std::size_t)>& turn,
             const HtmlPlaces::ReadingState& state, std::size_t before);

} // namespace PlacedRewrite
