// A generated site of 2,000 pages, 200 MB in all, run through the real
// program: "/FE" in place on 1, 2, 4, ... cores against the one-core run;
// the whole run on every core against copying the tree with cp -r plus one
// one-core "/FE" of its largest page; and "--check" of the site on one core,
// before and after the encoding. Figures are printed, not judged: the
// machine may be shared. The site is made under TMPDIR (or /tmp): pointing it
// at a memory file system shows the run without the disk's part.

#include "BenchFolder.h"
#include "BenchProcess.h"
#include "BenchSite.h"
#include "core/batch/FolderRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace BenchSite;

// The processor time of the last command run, its workers included.
double lastCpu = 0;

// Seconds the command took; a failed command is said on stderr.
double Timed(const std::vector<std::string>& command, const fs::path& cwd, bool mayFail = false) {
    const Measured run = RunMeasured(command, cwd, BenchFolder() / "stdout.txt");
    lastCpu = run.cpuSeconds;
    if (!mayFail && !run.succeeded)
        std::fprintf(stderr, "failed: %s\n", command[0].c_str());
    return run.seconds;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line + "\n";
}

// The best of three runs of a command that reads but does not write: the
// first may still find the page cache filling.
double BestOfThree(const std::vector<std::string>& command, const fs::path& cwd) {
    double best = Timed(command, cwd, true);
    for (int run = 1; run < 3; ++run)
        best = std::min(best, Timed(command, cwd, true));
    return best;
}

} // namespace

int main() {
    std::string pattern = fs::temp_directory_path() / "ventle-bench-site-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path exe = folder / "Ventle";
    fs::copy_file(VENTLE_EXE, exe);
    const fs::path site = folder / "site";
    WriteSite(site);
    ::sync();
    const double megabytes = static_cast<double>(TreeBytes(site)) / 1e6;
    const unsigned cores = FolderRun::AvailableCores();
    std::printf("site: %d pages, %.1f MB, %u cores\n", Pages, megabytes, cores);

    const double copy = Timed({"cp", "-r", "site", "copy"}, folder);
    fs::remove_all(folder / "copy");
    const double durableCopy = Timed({"sh", "-c", "cp -r site copy && sync"}, folder);
    fs::remove_all(folder / "copy");
    const double largest =
        Timed({exe, "/FE", "site/section0/page0.html", "../largest.html"}, folder);
    std::printf("cp -r of the site: %.2f s (%.2f s with a sync after it); /FE of its largest "
                "page (%.1f MB), one core: %.2f s\n",
                copy, durableCopy, static_cast<double>(LargestPage) / 1e6, largest);

    const double checkBefore = BestOfThree({exe, "--check", "site"}, folder);
    std::printf("--check, one core, unprotected site (a mail link every 10 kB): %.0f MB/s\n",
                megabytes / checkBefore);

    std::vector<unsigned> counts;
    for (unsigned n = 1; n < cores; n *= 2)
        counts.push_back(n);
    counts.push_back(cores);
    double one = 0, all = 0;
    for (unsigned n : counts) {
        fs::remove_all(folder / "run");
        Timed({"cp", "-r", "site", "run"}, folder);
        // The copy's own writing is not the run's to wait for.
        ::sync();
        const double seconds = Timed({exe, "/FE", "run", "run", "-j", std::to_string(n)}, folder);
        if (n == 1)
            one = seconds;
        all = seconds;
        std::printf("/FE in place, -j %2u: %6.2f s, %6.1f MB/s, speed-up %5.2f (goal >= %.1f), "
                    "processor time %.2f s\n",
                    n, seconds, megabytes / seconds, one / seconds, 0.7 * n, lastCpu);
    }
    std::printf("whole run on %u cores / (cp -r + /FE of the largest page): %.2f (goal <= 1.5); "
                "against cp -r with a sync: %.2f\n",
                cores, all / (copy + largest), all / (durableCopy + largest));
    // Every character becomes a reference: the run writes more than it
    // reads, and each of those bytes must reach the disk before it ends.
    const double encodedMegabytes = static_cast<double>(TreeBytes(folder / "run")) / 1e6;
    const double durableResult = Timed({"sh", "-c", "cp -r run result && sync"}, folder);
    fs::remove_all(folder / "result");
    std::printf("the encoded site is %.1f MB; cp -r of it with a sync: %.2f s; whole run "
                "against that plus /FE of the largest page: %.2f\n",
                encodedMegabytes, durableResult, all / (durableResult + largest));
    std::printf("load average of the machine while measuring: %s", LoadAverage().c_str());

    const double checkAfter = BestOfThree({exe, "--check", "run"}, folder);
    std::printf("--check, one core, encoded site (nothing to report): %.0f MB/s (goal >= 500)\n",
                megabytes / checkAfter);
    const double again = Timed({exe, "/FE", "run", "run"}, folder);
    std::printf("/FE again on its own output, all cores: %.2f s (every page unchanged)\n", again);
    fs::remove_all(folder);
    return 0;
}
