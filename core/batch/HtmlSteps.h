#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The parser of HtmlPlaces walked over a page's UTF-8 bytes, keeping nothing
// of it: where each of its steps starts and ends. A question about a few
// places of a large page then parses the steps that hold them alone, each as
// the whole parse reads it. The walk follows the parser outside svg and
// math only: a page that opens either stops it. Far from the last step it
// knows, it takes up the parser's state again shortly before the place
// asked for, where every state the parser may be in there leads to the
// same step, and walks the whole way only where they do not.
namespace HtmlPlaces {

struct Step {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Step&) const = default;
};

namespace Letters {
// Letters as bits, "a" the lowest.
constexpr std::uint32_t Of(std::string_view letters) {
    std::uint32_t bits = 0;
    for (const char letter : letters)
        bits |= 1u << (letter - 'a');
    return bits;
}
// Whether c is one of the letters, in either case.
[[gnu::always_inline]] inline bool Holds(std::uint32_t bits, char c) {
    const unsigned offset = static_cast<unsigned char>(c | 0x20) - unsigned{'a'};
    return offset < 26 && (bits >> offset & 1u) != 0;
}
} // namespace Letters

// Whether the "<" at `at` may start a tag that changes how what follows is
// read (script style svg math xmp iframe noembed noframes title textarea
// plaintext), told from the two letters after it.
inline constexpr std::string_view SwitchFirsts = "smxintp";
inline constexpr std::string_view SwitchSeconds = "ctvamfoiel";
[[gnu::always_inline]] inline bool MaySwitch(std::string_view page, std::size_t at) {
    constexpr std::uint32_t firsts = Letters::Of(SwitchFirsts);
    constexpr std::uint32_t seconds = Letters::Of(SwitchSeconds);
    return at + 2 < page.size() && Letters::Holds(firsts, page[at + 1]) &&
           Letters::Holds(seconds, page[at + 2]);
}

class StepWalk {
public:
    // A place further than `resumeAfter` bytes from the last step known
    // is reached by taking up the parser's state near it.
    explicit StepWalk(std::string_view page, std::size_t resumeAfter = 1024)
        : page_(page), resumeAfter_(resumeAfter) {}

    // The step that holds the byte at `at`, asked in page order: a run of
    // text between markup, or one piece of markup (a tag, a comment, a
    // declaration) with the raw text a start tag opens. Parse reads its
    // bytes alone as it reads them in the page, but for what tells text
    // apart from the text of title, noscript, template and forms. Nothing
    // when an svg or math element opens before the byte.
    std::optional<Step> Holding(std::size_t at);
    // The same, told where the "<" stand that MaySwitch before `at`: all of
    // those since the place asked for before (earlier ones may be given too).
    std::optional<Step> Holding(std::size_t at, std::span<const std::size_t> switches);

private:
    // Whether the way to `at` is taken up near it rather than walked.
    bool Resumes(std::size_t at) const;
    // A place shortly before `at` where a step starts or ends whatever the
    // parser read before it; nothing when the bytes there do not tell.
    std::optional<std::size_t> Resumed(std::size_t at, std::span<const std::size_t> switches);
    // The same, taken up at from, just after a ">".
    std::optional<std::size_t> ResumedAfter(std::string_view page, std::size_t from,
                                            std::size_t at) const;

    std::string_view page_;
    std::size_t resumeAfter_;
    Step step_;
    bool foreign_ = false;
    // The raw text opened on the way to a resumed place, where it would end.
    std::vector<Step> raw_;
    // The "<" on the way to a resumed place that MaySwitch, when not told.
    std::vector<std::size_t> switches_;
};

} // namespace HtmlPlaces
