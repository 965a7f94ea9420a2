// Throughput of the encoding engine in each of its six output forms over a
// generated 10 MB HTML page (markup, links, addresses, Japanese text, CR LF),
// converted with the whole-page options (markup kept, link targets converted,
// percent escapes allowed). Run it with bench/run; the "bytes_per_second"
// column is MB/s of input, counted in UTF-8 bytes.
#include "core/text/Utf.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <benchmark/benchmark.h>

namespace {

const std::u16string& Page() {
    static const std::u16string page = [] {
        const std::u16string_view block[] = {
            u"<p class=\"note\">Contact <a href=\"mailto:info@example.com\">info@example.com</a>"
            u" or see <a href=\"https://example.com/contact?lang=ja&amp;ref=top#form\">the "
            u"form</a>.</p>\r\n",
            u"<div>\u304A\u554F\u3044\u5408\u308F\u305B\u306F\u3053\u3061\u3089\u3078\uFF1A"
            u"sales.dept@example.co.jp &nbsp;(\u5E73\u65E5 9:00-18:00)</div>\r\n",
            u"<!-- contact block, kept up to date by hand -->\r\n",
            u"<table><tr><td>Tel</td><td>03-1234-5678</td></tr></table>\r\n",
            u"<script type=\"text/javascript\">var a = 1 < 2 && \"@\";</script>\r\n",
        };
        std::u16string text;
        std::size_t utf8Bytes = 0;
        while (utf8Bytes < 10'000'000) {
            for (std::u16string_view part : block) {
                text += part;
                utf8Bytes += Utf::ToUtf8(part).size();
            }
        }
        return text;
    }();
    return page;
}

// Converts the page with the whole-page options and the given form.
void ConvertPage(benchmark::State& state, int encodeType, bool convertTwoByte) {
    const std::u16string& page = Page();
    static const auto inputBytes = static_cast<std::int64_t>(Utf::ToUtf8(page).size());
    const Random::FixedSeed seed(1);
    for (auto _ : state) {
        EngineOptions options = EnginePresets::WholePage.InForm(encodeType);
        options.convertTwoByte = convertTwoByte;
        VentleCore core(options);
        benchmark::DoNotOptimize(core.ConvertStrings(page, u""));
    }
    state.SetBytesProcessed(state.iterations() * inputBytes);
}

void Convert(benchmark::State& state) {
    ConvertPage(state, static_cast<int>(state.range(0)), true);
}
BENCHMARK(Convert)->DenseRange(0, 5)->ArgName("EncodeType")->Unit(benchmark::kMillisecond);

// The conversion of "/FE": the mixed form with the whole-page options.
void WholePageEncoding(benchmark::State& state) {
    ConvertPage(state, 2, true);
}
BENCHMARK(WholePageEncoding)->Unit(benchmark::kMillisecond);

// The same with two-byte characters told by the code page (ConvertTwoByte off).
void WholePageEncodingByCodePage(benchmark::State& state) {
    ConvertPage(state, 2, false);
}
BENCHMARK(WholePageEncodingByCodePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
