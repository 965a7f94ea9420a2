// Each batch workload of the real program beside a yardstick run in the same
// bench, in interleaved pairs, so that a shared machine's changing speed
// touches both alike: "/FE", "/E" and "/OFE" against a plain table encoder of
// our own (UTF-8 in, decimal references out, streamed, markup copied), the
// memory of "/FE" on a page without line breaks, and "--check" of a site on
// one core, by the command line and by the window program, against rg and
// grep counting the address pattern. Ratios come
// first; figures are printed, not judged.
//
//   bench_yardsticks [--pairs N] [--quick]
//   bench_yardsticks --plain-encode IN OUT   (the yardstick encoder itself)

#include "BenchFolder.h"
#include "BenchProcess.h"
#include "BenchSite.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The plain encoder's table: the decimal reference of every ASCII byte.
const std::array<std::string, 128>& AsciiReferences() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> made;
        for (int byte = 0; byte < 128; ++byte)
            made[byte] = "&#" + std::to_string(byte) + ";";
        return made;
    }();
    return table;
}

// Length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
int SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return lead >= 0xC0 ? 2 : 1;
}

// Writes every character outside tags as a decimal reference, line breaks
// and markup as they stand, a block at a time.
int PlainEncode(const char* inPath, const char* outPath) {
    std::FILE* in = std::fopen(inPath, "rb");
    std::FILE* out = std::fopen(outPath, "wb");
    if (!in || !out)
        return 1;
    const auto& table = AsciiReferences();
    std::vector<unsigned char> block(1 << 20);
    std::string written;
    bool inTag = false;
    std::size_t carried = 0;
    for (;;) {
        const std::size_t got = std::fread(block.data() + carried, 1, block.size() - carried, in);
        const std::size_t size = carried + got;
        if (size == 0)
            break;
        std::size_t at = 0;
        while (at < size) {
            const unsigned char byte = block[at];
            if (inTag || byte == '<' || byte == '\n' || byte == '\r') {
                inTag = byte == '<' || (inTag && byte != '>');
                written += static_cast<char>(byte);
                ++at;
            } else if (byte < 0x80) {
                written += table[byte];
                ++at;
            } else {
                const int length = SequenceLength(byte);
                if (at + length > size && got != 0)
                    break;
                char32_t code = byte & (0x7F >> length);
                for (int i = 1; i < length && at + i < size; ++i)
                    code = (code << 6) | (block[at + i] & 0x3F);
                written += "&#" + std::to_string(code) + ";";
                at += length;
            }
        }
        carried = size - at;
        std::memmove(block.data(), block.data() + at, carried);
        std::fwrite(written.data(), 1, written.size(), out);
        written.clear();
        if (got == 0)
            break;
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}

const char* const Block =
    "<div class=\"entry\"><h2>Notes &amp; news</h2>\n"
    "<p>The quick brown fox jumps over the lazy dog. 日本語の文章も少し入ります。\n"
    "Write to <a href=\"mailto:info@example.com\">info@example.com</a>.</p>\n"
    "<pre>  code &lt;kept&gt;  </pre><!-- note --></div>\n";

// A page of about megabytes MB; a minified one has no line break.
fs::path WritePage(int megabytes, bool minified) {
    std::string block = Block;
    if (minified)
        std::replace(block.begin(), block.end(), '\n', ' ');
    fs::path page = BenchFolder() /
                    ("page-" + std::to_string(megabytes) + (minified ? "-minified" : "") + ".html");
    WriteRepeated(page, block, static_cast<std::size_t>(megabytes) * 1'000'000);
    return page;
}

struct Row {
    std::string workload;
    std::vector<std::string> program;
    std::string yardstickName;
    std::vector<std::string> yardstick;
    double inputMegabytes;
    double goal;
    // Which of the two programs runs: the window program or the command line
    // without Qt, whose start loads far fewer libraries.
    std::string programName = "Ventle";
};

struct Best {
    double program = 1e30;
    double yardstick = 1e30;
    double peak = 0;
};

Best Measure(const Row& row, int pairs) {
    const fs::path output = BenchFolder() / "stdout.txt";
    Best best;
    for (int pair = 0; pair < pairs; ++pair) {
        const Measured program = RunMeasured(row.program, BenchFolder(), output);
        best.program = std::min(best.program, program.seconds);
        best.peak = std::max(best.peak, program.peakMegabytes);
        if (!row.yardstick.empty())
            best.yardstick =
                std::min(best.yardstick, RunMeasured(row.yardstick, BenchFolder(), output).seconds);
    }
    return best;
}

void Print(const Row& row, const Best& best) {
    const double speed = row.inputMegabytes / best.program;
    const double yardstickSpeed = row.inputMegabytes / best.yardstick;
    std::printf("%5.2fx (goal >= %.1f)  %-44s %s %7.1f MB/s, peak %6.0f MiB; %s %7.1f MB/s\n",
                speed / yardstickSpeed, row.goal, row.workload.c_str(), row.programName.c_str(),
                speed, best.peak, row.yardstickName.c_str(), yardstickSpeed);
}

int RunTable(const std::string& self, int pairs, bool quick) {
    const fs::path& folder = BenchFolder();
    const std::string settings = folder / "Ventle.ini";
    std::ofstream(settings) << "[Setting.Main]\n";
    const std::string out = folder / "out.html";
    const auto program = [&](const char* batchSwitch, const fs::path& page) {
        return std::vector<std::string>{VENTLE_EXE, batchSwitch, page, out, "--settings", settings};
    };
    const auto plain = [&](const fs::path& page) {
        return std::vector<std::string>{self, "--plain-encode", page, folder / "plain.html"};
    };

    const std::vector<int> sizes = quick ? std::vector<int>{20} : std::vector<int>{20, 200};
    for (int megabytes : sizes) {
        const fs::path page = WritePage(megabytes, false);
        const double mb = static_cast<double>(fs::file_size(page)) / 1e6;
        const std::string size = std::to_string(megabytes) + " MB page";
        for (const auto& [batchSwitch, goal] :
             {std::pair{"/FE", 0.8}, std::pair{"/E", 0.5}, std::pair{"/OFE", 0.3}}) {
            if (std::string(batchSwitch) == "/OFE" && megabytes != sizes.back())
                continue;
            const Row row{std::string(batchSwitch) + " " + size,
                          program(batchSwitch, page),
                          "plain encoder",
                          plain(page),
                          mb,
                          goal};
            Print(row, Measure(row, pairs));
        }
        fs::remove(page);
    }

    // Memory of a page without line breaks against one with them, same size.
    const int minifiedSize = quick ? 20 : 100;
    for (bool minified : {false, true}) {
        const fs::path page = WritePage(minifiedSize, minified);
        const Row row{"/FE " + std::to_string(minifiedSize) + " MB page" +
                          (minified ? ", no line break" : ", line breaks"),
                      program("/FE", page),
                      "plain encoder",
                      plain(page),
                      static_cast<double>(fs::file_size(page)) / 1e6,
                      0.8};
        Print(row, Measure(row, 1));
        fs::remove(page);
    }

    // The check of an unprotected site on one core against a one-core grep.
    const fs::path site = folder / "site";
    BenchSite::WriteSite(site);
    const double siteMegabytes = static_cast<double>(BenchSite::TreeBytes(site)) / 1e6;
    const char* const pattern = "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+";
    // A site's build runs the command line; the window program is measured
    // too, since it takes the same switches.
    for (const auto& [programName, exe] :
         {std::pair{"ventle", VENTLE_CLI_EXE}, std::pair{"Ventle", VENTLE_EXE}}) {
        const std::vector<std::string> check{"taskset", "-c",         "0",      exe,
                                             "--check", "--settings", settings, site};
        for (const auto& [name, yardstick] :
             {std::pair{
                  std::string("rg -j1"),
                  std::vector<std::string>{"taskset", "-c", "0", "rg", "-j1", "-c", pattern, site}},
              std::pair{
                  std::string("grep -rcE"),
                  std::vector<std::string>{"taskset", "-c", "0", "grep", "-rcE", pattern, site}}}) {
            const Row row{"--check, 2,000 unprotected pages, one core",
                          check,
                          name,
                          yardstick,
                          siteMegabytes,
                          0.5,
                          programName};
            Print(row, Measure(row, pairs));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--plain-encode") == 0)
        return PlainEncode(argv[2], argv[3]);
    int pairs = 3;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
    }
    std::printf("ratio = Ventle's speed / the yardstick's, best of %d interleaved pairs\n", pairs);
    return RunTable(fs::canonical("/proc/self/exe"), pairs, quick);
}
