#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The parser of HtmlPlaces walked over a page's UTF-8 bytes, keeping nothing
// of it: where each of its steps starts and ends. A question about a few
// places of a large page then parses the steps that hold them alone, each as
// the whole parse reads it. The walk follows the parser outside svg and
// math only: a page that opens either stops it.
namespace HtmlPlaces {

struct Step {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Step&) const = default;
};

class StepWalk {
public:
    explicit StepWalk(std::string_view page) : page_(page) {}

    // The step that holds the byte at `at`, asked in page order: a run of
    // text between markup, or one piece of markup (a tag, a comment, a
    // declaration) with the raw text a start tag opens. Parse reads its
    // bytes alone as it reads them in the page, but for what tells text
    // apart from the text of title, noscript, template and forms. Nothing
    // when an svg or math element opens before the byte.
    std::optional<Step> Holding(std::size_t at);

private:
    std::string_view page_;
    Step step_;
    bool foreign_ = false;
};

} // namespace HtmlPlaces
