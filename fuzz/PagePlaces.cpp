// The places of a page read around a few spans, and the check's findings, on
// any page: no crash, no sanitizer report; ParseAround and ParseThroughSpans
// place every span as the whole parse does; whether an address stands where
// encoding reaches it is answered as on the whole parse; each finding stands
// where it says; read from the page's UTF-8 bytes, the plain findings are
// those of its text; the step walk taken up near each place finds the step
// the whole walk finds; the input's own bytes, UTF-8 or not, are tested and
// read alike.
#include "FuzzInput.h"
#include "core/batch/ExposedAddresses.h"
#include "core/batch/HtmlPlaces.h"
#include "core/batch/HtmlSteps.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/Utf.h"

#include <algorithm>
#include <vector>

namespace {

// Spans in page order without overlapping, their gaps and lengths from the input.
std::vector<HtmlPlaces::Span> Spans(FuzzInput& input, std::size_t size) {
    std::vector<HtmlPlaces::Span> spans;
    const int count = input.Byte() % 6;
    std::size_t at = 0;
    for (int i = 0; i < count && at < size; ++i) {
        const std::size_t start = at + input.Byte() % 64;
        if (start >= size)
            break;
        const std::size_t end = std::min(size, start + input.Byte() % 24);
        spans.push_back({start, end});
        at = std::max(end, start + 1);
    }
    return spans;
}

void RequireSamePlaces(const HtmlPlaces::Parsed& whole, const HtmlPlaces::Parsed& got,
                       const std::vector<HtmlPlaces::Span>& spans, bool regionsWhole) {
    for (const HtmlPlaces::Span& span : spans) {
        const HtmlPlaces::Region* expected =
            HtmlPlaces::Holding(whole.regions, span.start, span.end);
        const HtmlPlaces::Region* place = HtmlPlaces::Holding(got.regions, span.start, span.end);
        Require((place == nullptr) == (expected == nullptr), "a span is held as in the whole");
        if (!expected)
            continue;
        Require(place->start == expected->start && place->kind == expected->kind &&
                    place->element == expected->element &&
                    place->attribute == expected->attribute && place->quote == expected->quote &&
                    place->attributeStart == expected->attributeStart &&
                    (!regionsWhole || place->end == expected->end),
                "a span stands in the region it stands in on the whole parse");
    }
}

bool SameFindings(const std::vector<RiskCheck::Exposed>& a,
                  const std::vector<RiskCheck::Exposed>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const RiskCheck::Exposed& x, const RiskCheck::Exposed& y) {
                          return x.address == y.address && x.offset == y.offset && x.end == y.end &&
                                 x.protection == y.protection && x.line == y.line &&
                                 x.column == y.column && x.where == y.where;
                      });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::u16string page = input.Text();
    const std::vector<HtmlPlaces::Span> spans = Spans(input, page.size());
    const HtmlPlaces::Parsed whole = HtmlPlaces::Parse(page);
    RequireSamePlaces(whole, HtmlPlaces::ParseAround(page, spans), spans, true);
    RequireSamePlaces(whole, HtmlPlaces::ParseThroughSpans(page, spans), spans, false);

    bool reachable = false;
    for (const auto [start, end] : cSearchMA::AddressPlaces(page)) {
        const HtmlPlaces::Region* region = HtmlPlaces::Holding(whole.regions, start, end);
        reachable = reachable || (region && region->kind != HtmlPlaces::Kind::Raw &&
                                  region->kind != HtmlPlaces::Kind::Markup);
    }
    Require(RiskCheck::HoldsReachableAddress(page) == reachable,
            "a reachable address is told as on the whole parse");

    std::vector<RiskCheck::Exposed> plain;
    for (const RiskCheck::Exposed& exposed : RiskCheck::ExposedAddresses(page)) {
        Require(exposed.offset < exposed.end && exposed.end <= page.size() &&
                    (exposed.protection != RiskCheck::Protection::None ||
                     page.compare(exposed.offset, exposed.end - exposed.offset, exposed.address) ==
                         0) &&
                    exposed.line >= 1 && exposed.column >= 1,
                "a finding stands where it says");
        if (exposed.protection == RiskCheck::Protection::None)
            plain.push_back(exposed);
    }
    const std::vector<RiskCheck::Exposed> plainOnly = RiskCheck::ExposedAddresses(page, true);
    Require(SameFindings(plain, plainOnly),
            "the plain findings are the same without the weak ones");

    const std::string bytes = Utf::ToUtf8(page);
    HtmlPlaces::StepWalk walked(bytes, bytes.size());
    HtmlPlaces::StepWalk resumed(bytes, input.Byte() % 64);
    for (std::size_t at = input.Byte() % 32; at < bytes.size(); at += 1 + input.Byte() % 96)
        Require(resumed.Holding(at) == walked.Holding(at),
                "the walk taken up near a place finds the step of the whole walk");
    if (const auto fromBytes = RiskCheck::PlainExposedInUtf8(bytes))
        Require(SameFindings(*fromBytes, RiskCheck::ExposedAddresses(Utf::FromUtf8(bytes), true)),
                "the plain findings read from the bytes are those of the text");

    // The input's own bytes, which need not be UTF-8: the UTF-8 test agrees
    // with the decoder, and the plain findings read from them are answered
    // only for UTF-8, as the text's.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::u16string decoded;
    Require(Utf::IsUtf8(raw) == (Utf::AppendFromUtf8(raw, decoded) == std::string_view::npos),
            "the UTF-8 test agrees with the decoder");
    if (const auto fromRaw = RiskCheck::PlainExposedInUtf8(raw)) {
        Require(Utf::IsUtf8(raw), "bytes that are no UTF-8 are declined");
        Require(SameFindings(*fromRaw, RiskCheck::ExposedAddresses(decoded, true)),
                "the plain findings read from any bytes are those of their text");
    }
    return 0;
}
