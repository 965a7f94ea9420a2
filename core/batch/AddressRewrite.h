#pragma once

#include "core/batch/PlacedRewrite.h"
#include "core/batch/ScriptLiterals.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VentleCore;

// The literals of the script last looked at, by where its text starts.
struct ScriptLiteralCache {
    std::size_t scriptStart = static_cast<std::size_t>(-1);
    bool isScript = false;
    bool isJson = false;
    std::vector<ScriptLiterals::Span> spans;
};

// The rewrite of mail addresses (and other target strings) in an HTML page
// that the address encoder and the risk repair share: each occurrence takes
// the form that keeps the page as the browser shows it.
//   - A mail link's target (href="mailto:A" in any quoting) is converted as
//     a link target, the mixed form.
//   - Any other attribute value and every other markup place takes the
//     mixed form (encoding type 2): a script there would break the tag.
//   - Body text takes the encoding type asked for, script forms included;
//     text where no script can stand (title, textarea, comments, noscript,
//     SVG) takes it when it is not a script form, else the mixed form.
//   - Script and style content, tag and attribute names and occurrences
//     that cross from one place into another are left as they stand:
//     references are not read there.
//   - Look-alikes go only where a person reads the text: body and title
//     text and title and alt attribute values, never a link target, a form
//     value, a script or a style.
struct AddressForms {
    int textEncodeType = 2;
    // When set, every occurrence that can go is replaced by this text, and a
    // mail link's target attribute is taken out.
    std::optional<std::u16string> removal;
    // The look-alike step; empty for none.
    std::function<std::u16string(const std::u16string&)> lookAlike;
    // Whether an occurrence in a string literal or a comment of a script
    // (JavaScript or JSON) takes "\u0040" for its "@": the same value for
    // the script, and no plain address in the source.
    bool scriptStrings = false;
    // The same, only for the string literals of JSON data (JSON-LD among
    // them), where no script reads the text.
    bool jsonStrings = false;
    // Whether each script in body text is followed by a <noscript> holding
    // the same text in the reference form, for readers that run no scripts.
    bool noScript = false;
    // When set, only the occurrences it takes are rewritten; every other
    // stays as it stands.
    std::function<bool(const PlacedRewrite::Spot&)> only;
};

// passes: as for PlacedRewrite::Rewrite.
std::u16string RewriteAddresses(const std::u16string& page,
                                const std::vector<std::u16string>& targets, VentleCore& core,
                                const AddressForms& forms,
                                const std::function<void(std::size_t)>& turn = {},
                                PlacedRewrite::Passes* passes = nullptr);
// The same, left to be applied.
PlacedRewrite::Rewritten PlannedAddressRewrite(const std::u16string& page,
                                               const std::vector<std::u16string>& targets,
                                               VentleCore& core, const AddressForms& forms,
                                               const std::function<void(std::size_t)>& turn = {},
                                               PlacedRewrite::Passes* passes = nullptr);

// PlannedAddressRewrite on a page read in windows, each from a cut
// (HtmlPlaces::Cut) and never more than one held, with the same result. The
// whole-page rewrite makes the text of each occurrence in the order of its
// turns (the longest target first), drawing as it goes; a text made once is
// reused. Where the page's texts come first in page order in that order too,
// as on most pages, one reading makes and writes each window (WriteAsMade);
// otherwise a first reading tells where each text is first made (See), Draw
// makes them in that order, and a second reading writes each window (Write).
class WindowedAddressRewrite {
public:
    WindowedAddressRewrite(const std::vector<std::u16string>& targets, VentleCore& core,
                           const AddressForms& forms);
    ~WindowedAddressRewrite();
    WindowedAddressRewrite(const WindowedAddressRewrite&) = delete;
    WindowedAddressRewrite& operator=(const WindowedAddressRewrite&) = delete;

    // The first reading of a window, its text starting base units into the
    // page and read from state: the text up to its last cut at or before
    // before (the whole of it, the rest of the page, where before is not
    // inside it) rewritten in pieces to sink, each text made when first
    // needed; that cut, or none, with nothing done, when none stands there.
    std::optional<HtmlPlaces::Cut>
    WriteAsMade(std::u16string_view text, std::size_t base, const HtmlPlaces::ReadingState& state,
                std::size_t before, const std::function<void(std::u16string_view)>& sink);
    // Whether WriteAsMade made the texts in the order of the turns so far:
    // once it has not, the rest of its work is wasted.
    bool MadeInTurn() const;

    // The same, telling only where each text is first made.
    std::optional<HtmlPlaces::Cut> See(std::u16string_view text, std::size_t base,
                                       const HtmlPlaces::ReadingState& state, std::size_t before);
    void Draw();
    // The windows cut so, read again in order, each rewritten in pieces to sink.
    void Write(std::u16string_view window, const HtmlPlaces::ReadingState& state,
               const std::function<void(std::u16string_view)>& sink);

    // turn: as for PlannedAddressRewrite, each target the page holds.
    void Turns(const std::function<void(std::size_t)>& turn) const;
    // How much longer than the page its result is at most.
    std::size_t MostGrowth() const;

private:
    struct Made;
    std::unique_ptr<Made> made_;
};

// The look-alike step alone: every occurrence of the targets where a person
// reads it takes the target's look-alike form (one per target); every other
// occurrence stays as it is.
std::u16string
PlaceLookAlikes(const std::u16string& page, const std::vector<std::u16string>& targets,
                const std::function<std::u16string(const std::u16string&)>& lookAlike,
                PlacedRewrite::Passes* passes = nullptr);

// The no-script section that follows a script form of text written by core
// in its present form: the text as references, with no blank around it.
std::u16string NoScriptSection(VentleCore& core, const std::u16string& text);

// Whether an occurrence there is out of the reach of encoding.
bool BeyondEncoding(const PlacedRewrite::Spot& spot);

// Whether an occurrence out of the reach of encoding stands in a string
// literal or a comment of a script, where the escape of "@" reaches it.
// literals caches the literals of the last script asked about.
bool InScriptLiteral(std::u16string_view page, const PlacedRewrite::Spot& spot,
                     std::u16string::size_type length, ScriptLiteralCache& literals);

// For each target, how many of its occurrences neither encoding nor the
// escape of "@" in a script's literals can reach.
std::vector<std::size_t> CountBeyondRepair(const std::u16string& page,
                                           const std::vector<std::u16string>& targets);

// Whether a person reads the text of the region: body and title text, title
// and alt attribute values.
bool ReadByAPerson(const HtmlPlaces::Region& region);

// The text made safe for an attribute value in the given quote (0: none):
// the characters that would end the value become numeric references.
std::u16string SafeForValue(const std::u16string& text, char16_t quote);
