// The batch switches on generated pages: "/FE" (whole-page encoding) and "/E"
// (address encoding with 1,000 distinct addresses, each ten times, and with
// one address repeated 10,000 times per MB), each at a size and at twice that
// size, with MB/s of input and the growth ratios; "/OE" on the 5 MB page,
// where the look-alike step runs once per distinct address, and on a short
// page with dictionaries of two sizes.

#include "BenchFolder.h"
#include "core/batch/MailAddressFile.h"
#include "core/batch/PageFile.h"
#include "core/ocr/cReplaceText.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "engine/VentleCore.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::u16string FilePath(const std::string& name) {
    return Utf::FromUtf8((BenchFolder() / name).string());
}

const char16_t* Filler =
    u"<div class=\"entry\"><h2>Notes &amp; news</h2>\r\n"
    u"<p>The quick brown fox jumps over the lazy dog. 日本語の文章も少し入ります。\r\n"
    u"See <a href=\"https://example.com/page?id=42&amp;x=1#top\">this page</a>.</p>\r\n"
    u"<pre>  code &lt;kept&gt;  </pre><!-- note --></div>\r\n";

// A page of about megabytes MB: filler, with the addresses spread over it in
// link targets, attribute values and text.
std::u16string GeneratedPage(int megabytes, int distinctAddresses, int repeats) {
    const std::size_t target = static_cast<std::size_t>(megabytes) * 1'000'000;
    const int occurrences = distinctAddresses * repeats;
    std::u16string page = u"<html><body>\r\n";
    // UTF-8 bytes of the filler, as the file will hold it.
    const std::size_t fillerBytes = Utf::ToUtf8(Filler).size();
    const std::size_t fillers = target / fillerBytes;
    for (std::size_t i = 0, next = 0; i < fillers; ++i) {
        page += Filler;
        for (; occurrences > 0 && next < static_cast<std::size_t>(occurrences) &&
               next * fillers < i * occurrences;
             ++next) {
            const std::u16string a =
                u"user" + Utf::FromUtf8(std::to_string(next % distinctAddresses)) + u"@example.com";
            switch (next % 3) {
            case 0:
                page += u"<p><a href=\"mailto:" + a + u"\">" + a + u"</a></p>\r\n";
                break;
            case 1:
                page += u"<input value=\"" + a + u"\">\r\n";
                break;
            default:
                page += u"<p>Write to " + a + u".</p>\r\n";
            }
        }
    }
    return page + u"</body></html>";
}

// MB/s of input in millions of bytes (bytes_per_second counts in 1024s).
void CountInput(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * bytes),
                           benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

void PrepareSettings() {
    WriteTextFile(FilePath("Ventle.ini"), u"[Setting.Main]\r\nEncodeType=2\r\n");
    UseSettingsFile(FilePath("Ventle.ini"));
}

void Measure(benchmark::State& state, const std::string& name, int distinct, int repeats,
             void (*run)(const std::u16string&, const std::u16string&)) {
    PrepareSettings();
    const int megabytes = static_cast<int>(state.range(0));
    const std::u16string source = FilePath(name + std::to_string(megabytes) + ".htm");
    WriteTextFile(source, GeneratedPage(megabytes, distinct, repeats), nullptr, true);
    const auto bytes = static_cast<int64_t>(fs::file_size(Utf::ToUtf8(source)));
    // Each run writes a new file: replacing the last run's would add the
    // system's deletion of that file to the time.
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(Utf::ToUtf8(FilePath("out.htm")));
        state.ResumeTiming();
        run(source, FilePath("out.htm"));
    }
    CountInput(state, bytes);
}

void PageEncoding(benchmark::State& state) {
    Measure(state, "page", 20, 5, [](const std::u16string& source, const std::u16string& out) {
        EncodePageFile(source, out, BatchOptionsOf(AppSettings()));
    });
}
// MB/s of input by the clock, the disk flush included; the CPU column gives
// the time on the one core.
BENCHMARK(PageEncoding)
    ->ArgName("MB")
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// "/E" as the command line runs it, without look-alikes or custom strings.
void EncodeAddresses(const std::u16string& source, const std::u16string& out) {
    EncodeMailAddressesInFile(source, out, BatchOptionsOf(AppSettings()));
}

void AddressEncoding(benchmark::State& state) {
    Measure(state, "addresses", 1000, 10, EncodeAddresses);
}
BENCHMARK(AddressEncoding)
    ->ArgName("MB")
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One address that stands 10,000 times in each MB: the address is one target,
// however often the page holds it, so the time grows with the page, not with
// the square of the repeats.
void OneAddressRepeated(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    Measure(state, "repeated", 1, 10'000 * megabytes, EncodeAddresses);
}
BENCHMARK(OneAddressRepeated)
    ->ArgName("MB")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A dictionary of thousands entries, the letters' look-alikes at its end, each
// entry with two look-alikes.
std::u16string GeneratedDictionary(int thousands) {
    std::string strings = "[Strings]\n";
    std::string sections;
    const int entries = thousands * 1000;
    for (int n = 1; n <= entries; ++n) {
        const std::string entry =
            n > entries - 26 ? std::string(1, char('a' + entries - n)) : "w" + std::to_string(n);
        strings += "Data" + std::to_string(n) + "=" + entry + "\n";
        sections += "[" + entry + "]\n1=\"" + entry + "1\"\n2=\"" + entry + "2\"\n";
    }
    std::u16string path = FilePath("dictionary" + std::to_string(thousands) + ".dat");
    WriteTextFile(path, Utf::FromUtf8(strings + sections));
    return path;
}

// "/OE" on a short page with one address, with a dictionary of 100,000 and of
// 200,000 entries: the look-alike step is linear in the entries.
void LookAlikeDictionarySize(benchmark::State& state) {
    WriteTextFile(FilePath("Ventle.ini"),
                  u"[Setting.Main]\r\nEncodeType=2\r\n[Setting.OCR]\r\nConvertDataType=1\r\n");
    UseSettingsFile(FilePath("Ventle.ini"));
    const int thousands = static_cast<int>(state.range(0));
    const std::u16string dictionary = GeneratedDictionary(thousands);
    const std::u16string source = FilePath("short.htm");
    WriteTextFile(source, u"<p>Write to <a href=\"mailto:info@example.com\">info@example.com</a>");
    BatchOptions options = BatchOptionsOf(AppSettings(), true);
    options.dictionaryFile = dictionary;
    for (auto _ : state)
        EncodeMailAddressesInFile(source, FilePath("out.htm"), options);
}
BENCHMARK(LookAlikeDictionarySize)
    ->ArgName("k entries")
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void AddressEncodingWithLookAlikes(benchmark::State& state) {
    WriteTextFile(FilePath("Ventle.ini"),
                  u"[Setting.Main]\r\nEncodeType=2\r\n[Setting.OCR]\r\nConvertDataType=1\r\n");
    UseSettingsFile(FilePath("Ventle.ini"));
    const std::u16string source = FilePath("look-alikes.htm");
    WriteTextFile(source, GeneratedPage(5, 1000, 10), nullptr, true);
    // The dictionary shipped beside the program.
    for (auto _ : state)
        EncodeMailAddressesInFile(source, FilePath("out.htm"), BatchOptionsOf(AppSettings(), true));
    state.SetLabel("/OE, 1,000 addresses");
}
BENCHMARK(AddressEncodingWithLookAlikes)->Unit(benchmark::kMillisecond)->Iterations(1);

// Where the time of "/FE" goes: reading and decoding the page a chunk at a
// time, converting it, and encoding and writing the result block by block as
// the engine hands it on (flushed to disk in the background).
void PageSteps(benchmark::State& state) {
    PrepareSettings();
    const std::u16string source = FilePath("steps.htm");
    WriteTextFile(source, GeneratedPage(20, 20, 5), nullptr, true);
    const auto bytes = static_cast<int64_t>(fs::file_size(Utf::ToUtf8(source)));
    const std::u16string text = ReadTextFile(source);
    VentleCore core(EnginePresets::WholePage, CodePage::ProgramTwoByteRule());
    const std::u16string converted = core.ConvertStrings(text, u"");
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: {
            TextFileReader reader(source);
            for (std::u16string piece; reader.AppendNext(piece); piece.clear())
                benchmark::DoNotOptimize(piece.data());
            break;
        }
        case 1:
            core.ConvertStrings(std::u16string_view(text), u"",
                                [](std::u16string_view part) { benchmark::DoNotOptimize(part); });
            break;
        default: {
            TextFileWriter writer(FilePath("out.htm"), nullptr, true);
            for (std::size_t at = 0; at < converted.size(); at += 4096)
                writer.Write(std::u16string_view(converted).substr(at, 4096));
            writer.Commit();
        }
        }
    }
    CountInput(state, bytes);
    state.SetLabel(state.range(0) == 0 ? "read" : state.range(0) == 1 ? "convert" : "write");
}
BENCHMARK(PageSteps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One whole-page replace pass over the 5 MB address page: the cost that one
// pass per address and step would pay 30,000 times.
void WholePagePass(benchmark::State& state) {
    const std::u16string page = GeneratedPage(5, 1000, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(cReplaceText().ReplaceText(page, u"user999@example.com", u"x"));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(WholePagePass)->Unit(benchmark::kMillisecond);

// Prints, after the usual table, how the time grows from one size to the next.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.report_label.empty()) // labelled runs are steps, not sizes
                times_[run.run_name.function_name].push_back(
                    {run.run_name.args, run.GetAdjustedRealTime()});
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, sizes] : times_)
            for (std::size_t i = 1; i < sizes.size(); ++i)
                std::printf("%s: %s -> %s: time x %.2f\n", name.c_str(), sizes[i - 1].first.c_str(),
                            sizes[i].first.c_str(), sizes[i].second / sizes[i - 1].second);
    }

private:
    std::map<std::string, std::vector<std::pair<std::string, double>>> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
