// "/FE" of the real program on pages of growing size in UTF-8 and in CP932:
// the time and the peak memory of the process at each size. Memory that stays
// flat as the page grows shows that the page is read, converted and written
// a piece at a time in either code page. "/E" on the UTF-8 page, where one
// address stands twice in every few hundred bytes: its memory grows with the
// page, by a constant factor. "/RM" on the same page, with a mail link in
// every few hundred bytes: its memory grows with the page by a few times.

#include "BenchFolder.h"
#include "BenchProcess.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char16_t* Filler =
    u"<div class=\"entry\"><h2>Notes &amp; news</h2>\r\n"
    u"<p>The quick brown fox jumps over the lazy dog. 日本語の文章も少し入ります。\r\n"
    u"Write to <a href=\"mailto:info@example.com\">info@example.com</a>.</p>\r\n"
    u"<pre>  code &lt;kept&gt;  </pre><!-- note --></div>\r\n";

// A private copy of the program whose settings file names the code page.
fs::path ProgramFor(const std::string& codePage) {
    const fs::path folder = BenchFolder() / codePage;
    fs::create_directories(folder);
    fs::path exe = folder / "Ventle";
    if (!fs::exists(exe))
        fs::copy_file(VENTLE_EXE, exe);
    std::ofstream(folder / "Ventle.ini") << "[Setting.Main]\nCodePage=" << codePage << "\n";
    return exe;
}

// A page of about megabytes MB in the code page.
fs::path WritePage(const fs::path& folder, const std::string& codePage, int megabytes) {
    const std::string filler = CodePage::Encode(Filler, codePage, CodePage::Unencodable::Error);
    fs::path page = folder / "page.htm";
    WriteRepeated(page, filler, static_cast<std::size_t>(megabytes) * 1'000'000);
    return page;
}

struct Usage {
    double seconds;
    double peakMegabytes;
};

Usage Run(const fs::path& exe, const char* batchSwitch, const fs::path& page) {
    const fs::path out = page.parent_path() / "out.htm";
    fs::remove(out);
    const Measured run = RunMeasured({exe, batchSwitch, page, out}, page.parent_path(),
                                     BenchFolder() / "stdout.txt");
    if (!run.succeeded)
        std::fprintf(stderr, "the run failed\n");
    fs::remove(out);
    return {run.seconds, run.peakMegabytes};
}

void Measure(benchmark::State& state, const std::string& codePage, const char* batchSwitch) {
    const fs::path exe = ProgramFor(codePage);
    const int megabytes = static_cast<int>(state.range(0));
    const fs::path page = WritePage(exe.parent_path(), codePage, megabytes);
    double peak = 0;
    for (auto _ : state) {
        const Usage usage = Run(exe, batchSwitch, page);
        state.SetIterationTime(usage.seconds);
        peak = std::max(peak, usage.peakMegabytes);
    }
    state.counters["peak MB"] = peak;
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * fs::file_size(page)),
                           benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
    fs::remove(page);
}

void Utf8Page(benchmark::State& state) {
    Measure(state, "UTF-8", "/FE");
}
void Cp932Page(benchmark::State& state) {
    Measure(state, "CP932", "/FE");
}
void Utf8AddressPage(benchmark::State& state) {
    Measure(state, "UTF-8", "/E");
}
void Utf8MailtoPage(benchmark::State& state) {
    Measure(state, "UTF-8", "/RM");
}

BENCHMARK(Utf8Page)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Cp932Page)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Utf8AddressPage)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8MailtoPage)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
