#include "core/batch/HtmlSteps.h"

#include "core/text/Utf.h"
#include "tests/support/PiecePages.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::optional<HtmlPlaces::Step>>;

// The steps holding the places, asked in order, by a walk that takes up
// the parser's state after resumeAfter bytes.
Steps Holding(std::string_view page, const std::vector<std::size_t>& places,
              std::size_t resumeAfter) {
    HtmlPlaces::StepWalk walk(page, resumeAfter);
    Steps steps;
    for (const std::size_t at : places)
        steps.push_back(walk.Holding(at));
    return steps;
}

void RequireSameAsWalk(std::string_view page, const std::vector<std::size_t>& places,
                       std::size_t resumeAfter) {
    const Steps walked = Holding(page, places, std::numeric_limits<std::size_t>::max());
    const Steps resumed = Holding(page, places, resumeAfter);
    ASSERT_EQ(resumed.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(resumed[i].has_value(), walked[i].has_value()) << page << " at " << places[i];
        if (walked[i])
            ASSERT_TRUE(*resumed[i] == *walked[i])
                << page << " at " << places[i] << ": " << resumed[i]->start << "-"
                << resumed[i]->end << ", walked " << walked[i]->start << "-" << walked[i]->end;
    }
}

// Taken up near a place, the walk finds the step the whole walk finds, on
// pages where the state a little way back is hard to tell.
TEST(StepWalk, ResumedNearAPlaceFindsTheStepOfTheWholeWalk) {
    const std::string cases[] = {
        "<p>text</p><a href=\"mailto:a@b.jp\">a@b.jp</a> and more text a@b.jp",
        "<a title=\"x>y a@b.jp\" b='>' c=\"d>e\">a@b.jp</a>",
        "<!-- a > b <p> \"x=\" --!> a@b.jp <!--> a@b.jp <!---> a@b.jp <!--!> a@b.jp -->",
        "<!x > a@b.jp <? y > a@b.jp </ z > a@b.jp",
        "<script>a = '<p>'; if (b</scr) c = \"</scri\"; a@b.jp</script> a@b.jp",
        "<script><!--<script>a@b.jp</script>a@b.jp--></script>a@b.jp",
        "<title>a<b>a@b.jp</title><textarea>a@b.jp</textarea> a@b.jp",
        "<svg><p>a@b.jp</p></svg> a@b.jp",
        "<p>a@b.jp <plaintext> <p> a@b.jp",
        "<div x=\"=\" y==\"a>b\" z=c\"d>a@b.jp \" e='>a@b.jp'",
    };
    for (const std::string& page : cases) {
        for (std::size_t stride = 1; stride < 24; ++stride) {
            std::vector<std::size_t> places;
            for (std::size_t at = stride; at < page.size(); at += stride)
                places.push_back(at);
            for (const std::size_t resumeAfter : {0, 4, 16})
                RequireSameAsWalk(page, places, resumeAfter);
        }
    }
    // Random pages of the hard pieces, asked at random places.
    std::mt19937 random(2427);
    for (int round = 0; round < 2000; ++round) {
        std::string page;
        for (int i = std::uniform_int_distribution<int>(1, 6)(random); i > 0; --i)
            page += Utf::ToUtf8(testpages::RandomStatePage(random));
        std::vector<std::size_t> places;
        const std::size_t gap = std::uniform_int_distribution<std::size_t>(1, 200)(random);
        for (std::size_t at = std::uniform_int_distribution<std::size_t>(0, gap)(random);
             at < page.size(); at += std::uniform_int_distribution<std::size_t>(1, gap)(random))
            places.push_back(at);
        RequireSameAsWalk(page, places, std::uniform_int_distribution<std::size_t>(0, 64)(random));
    }
}

} // namespace
