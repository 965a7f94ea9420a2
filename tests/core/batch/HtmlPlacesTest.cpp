#include "core/batch/HtmlPlaces.h"

#include "core/text/Utf.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/PiecePages.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using HtmlPlaces::Parsed;
using HtmlPlaces::Region;
using HtmlPlaces::Span;
using testpages::RandomStatePage;

// Spans in page order without overlapping, some of them empty.
std::vector<Span> RandomSpans(std::mt19937& random, std::size_t size) {
    std::vector<Span> spans;
    for (std::size_t at = 0; at < size;) {
        const std::size_t start = at + std::uniform_int_distribution<std::size_t>(0, 12)(random);
        const std::size_t end =
            std::min(size, start + std::uniform_int_distribution<std::size_t>(0, 14)(random));
        if (start >= size)
            break;
        spans.push_back({start, end});
        at = std::max(end, start + 1);
    }
    return spans;
}

// The script or style a raw text region belongs to as the check tells it:
// by the tag that ends right where the region starts.
std::u16string ElementBefore(const Parsed& parsed, const Region& region) {
    const HtmlPlaces::Tag* before = nullptr;
    for (const HtmlPlaces::Tag& tag : parsed.tags)
        if (tag.start < region.start)
            before = &tag;
    if (before && before->end == region.start &&
        (before->name == u"script" || before->name == u"style"))
        return before->name;
    return u"";
}

// The place of each span in a cheaper parse, against the whole Parse. A
// parse that stops after the spans may leave the region of the last one
// shorter, never elsewhere.
void ExpectSamePlaces(const Parsed& whole, const Parsed& got, const std::vector<Span>& spans,
                      bool regionsWhole) {
    for (const Span& span : spans) {
        SCOPED_TRACE(std::to_string(span.start) + "-" + std::to_string(span.end));
        const Region* expected = HtmlPlaces::Holding(whole.regions, span.start, span.end);
        const Region* place = HtmlPlaces::Holding(got.regions, span.start, span.end);
        ASSERT_EQ(place == nullptr, expected == nullptr);
        if (!expected)
            continue;
        EXPECT_EQ(place->start, expected->start);
        if (regionsWhole)
            EXPECT_EQ(place->end, expected->end);
        EXPECT_EQ(place->kind, expected->kind);
        EXPECT_EQ(place->element, expected->element);
        EXPECT_EQ(place->attribute, expected->attribute);
        EXPECT_EQ(place->quote, expected->quote);
        EXPECT_EQ(place->attributeStart, expected->attributeStart);
        if (expected->kind == HtmlPlaces::Kind::Raw)
            EXPECT_EQ(ElementBefore(got, *place), ElementBefore(whole, *expected));
    }
}

// What the check reads of a span's place: ParseAround and ParseThroughSpans
// must answer as Parse, and ParseAround keeps every comment.
void ExpectSameAnswers(const std::u16string& page, const std::vector<Span>& spans) {
    const Parsed whole = HtmlPlaces::Parse(page);
    const Parsed around = HtmlPlaces::ParseAround(page, spans);
    ExpectSamePlaces(whole, around, spans, true);
    ExpectSamePlaces(whole, HtmlPlaces::ParseThroughSpans(page, spans), spans, false);
    std::size_t comments = 0;
    for (const Region& region : whole.regions)
        comments += region.kind == HtmlPlaces::Kind::Comment;
    std::size_t kept = 0;
    for (const Region& region : around.regions)
        kept += region.kind == HtmlPlaces::Kind::Comment;
    EXPECT_EQ(kept, comments) << "every comment is kept";
}

TEST(HtmlPlaces, ParseAroundAnswersForItsSpansAsTheWholeParse) {
    std::mt19937 random(16);
    const std::u16string fixture = Utf::FromUtf8(clitest::Fixture("rich.htm"));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("fixture, round " + std::to_string(round));
        ExpectSameAnswers(fixture, RandomSpans(random, fixture.size()));
    }
    for (int round = 0; round < 2000; ++round) {
        const std::u16string page = RandomStatePage(random);
        SCOPED_TRACE(Utf::ToUtf8(page));
        ExpectSameAnswers(page, RandomSpans(random, page.size()));
        std::vector<Span> each;
        for (std::size_t at = 0; at < page.size(); ++at)
            each.push_back({at, at + 1});
        ExpectSameAnswers(page, each);
        // One span alone: everything before it is passed over.
        for (std::size_t at = 0; at < page.size(); at += 1 + page.size() / 8)
            ExpectSameAnswers(page, {{at, std::min(page.size(), at + 6)}});
        ASSERT_FALSE(HasFatalFailure());
    }
}

} // namespace
