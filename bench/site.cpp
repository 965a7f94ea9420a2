// A generated site of 2,000 pages, 200 MB in all, run through the real
// program, first on the disk under TMPDIR (or /tmp), then on a memory file
// system: "/FE" in place on 1, 2, 4, ... cores against the one-core run, and
// on every core against a durable parallel copy of the same encoded output
// (the same files written by as many threads, each flushed and renamed over
// the file it replaces), in interleaved pairs so that a shared machine's
// changing speed touches both alike. Ratios come first; figures are
// printed, not judged, with the machine's load. Then "--check" of the site
// on one core, before and after the encoding, and a run over its own output.
//
//   bench_site [--pairs N]   (N pairs and the best of N of each figure; 3)
//
// The memory file system is a tmpfs the bench mounts on its own folder in a
// mount namespace of its own, which goes when the bench ends; where it may
// not mount, a TMPDIR that is a tmpfs already serves, else the rows are left
// out with the reason.

#include "BenchFolder.h"
#include "BenchProcess.h"
#include "BenchSite.h"
#include "core/batch/FolderRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace BenchSite;

constexpr long TmpfsMagic = 0x01021994;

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
    return line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1));
}

std::string FileSystemName(const fs::path& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return "?";
    switch (info.f_type) {
    case TmpfsMagic:
        return "tmpfs";
    case 0xEF53:
        return "ext2/3/4";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x794C7630:
        return "overlayfs";
    default:
        char hex[32];
        std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(info.f_type));
        return hex;
    }
}

// The best of runs runs of a command that reads but does not write: the
// first may still find the page cache filling.
double Best(int runs, const std::vector<std::string>& command, const fs::path& cwd) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run)
        best = std::min(best, Timed(command, cwd, true));
    return best;
}

std::vector<std::string> PagesOf(const fs::path& root) {
    std::vector<std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            pages.push_back(fs::relative(entry.path(), root));
    return pages;
}

bool WriteAll(int fd, const std::vector<char>& bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes.data() + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One file of the copy: read whole, written beside its target, flushed and
// renamed over it.
bool CopyDurably(const fs::path& from, const fs::path& to, std::vector<char>& buffer) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0)
        return false;
    buffer.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    for (ssize_t n = 1; got < buffer.size() && n > 0; got += static_cast<std::size_t>(n))
        n = std::max<ssize_t>(0, ::read(in, buffer.data() + got, buffer.size() - got));
    ::close(in);
    const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".copy");
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    const bool written = WriteAll(out, buffer, got) && ::fsync(out) == 0;
    return ::close(out) == 0 && written && ::rename(temporary.c_str(), to.c_str()) == 0;
}

// The yardstick: the files of from, written over those of to by threads
// threads, then every folder of to flushed so that the renames last.
// Seconds it took.
double DurableParallelCopy(const fs::path& from, const fs::path& to, unsigned threads) {
    const std::vector<std::string> pages = PagesOf(from);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        std::vector<char> buffer;
        for (std::size_t i = next++; i < pages.size(); i = next++)
            if (!CopyDurably(from / pages[i], to / pages[i], buffer))
                failed = true;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    std::set<fs::path> folders;
    for (const std::string& page : pages)
        folders.insert((to / page).parent_path());
    for (const fs::path& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        failed = fd < 0 || ::fsync(fd) != 0 || failed;
        ::close(fd);
    }
    if (failed)
        std::fprintf(stderr, "failed: the durable copy into %s\n", to.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// A fresh copy of the site at name, on the disk before the timing starts.
void FreshCopy(const fs::path& folder, const char* name) {
    fs::remove_all(folder / name);
    Timed({"cp", "-r", "site", name}, folder);
    ::sync();
}

struct Machine {
    fs::path exe;
    unsigned cores;
    int pairs;
};

// The rows of one file system; the site is made in folder. The checks and
// the run over its own output are measured on the disk only.
void MeasureOn(const Machine& machine, const fs::path& folder, const std::string& where,
               bool onDisk) {
    const fs::path site = folder / "site";
    WriteSite(site);
    ::sync();
    const double megabytes = static_cast<double>(TreeBytes(site)) / 1e6;
    const std::string exe = machine.exe;
    std::printf("-- %s (%s, %s): %d pages, %.1f MB, %u cores; load %s\n", where.c_str(),
                folder.c_str(), FileSystemName(folder).c_str(), Pages, megabytes, machine.cores,
                LoadAverage().c_str());

    std::vector<unsigned> counts;
    for (unsigned n = 1; n < machine.cores; n *= 2)
        counts.push_back(n);
    counts.push_back(machine.cores);
    double one = 0;
    for (unsigned n : counts) {
        double best = 1e30, cpu = 0;
        for (int run = 0; run < machine.pairs; ++run) {
            FreshCopy(folder, "run");
            const double seconds =
                Timed({exe, "/FE", "run", "run", "-j", std::to_string(n)}, folder);
            if (seconds < best)
                cpu = lastCpu;
            best = std::min(best, seconds);
        }
        if (n == 1)
            one = best;
        std::printf("%5.2f speed-up (goal >= %4.1f)  /FE in place, -j %2u: %6.2f s, %6.1f MB/s, "
                    "processor time %.2f s\n",
                    one / best, 0.7 * n, n, best, megabytes / best, cpu);
    }

    // Interleaved pairs: the run on every core, then the copy of what it wrote.
    double run = 1e30, copy = 1e30;
    for (int pair = 0; pair < machine.pairs; ++pair) {
        FreshCopy(folder, "run");
        run = std::min(run, Timed({exe, "/FE", "run", "run"}, folder));
        FreshCopy(folder, "copy");
        copy = std::min(copy, DurableParallelCopy(folder / "run", folder / "copy", machine.cores));
    }
    const double encoded = static_cast<double>(TreeBytes(folder / "run")) / 1e6;
    std::printf("%5.2fx time %s  /FE in place on %u cores: %.2f s; durable parallel copy of its "
                "%.1f MB output, %u threads: %.2f s; load %s\n",
                run / copy, onDisk ? "(goal <= 1.2)" : "(no goal)   ", machine.cores, run, encoded,
                machine.cores, copy, LoadAverage().c_str());
    fs::remove_all(folder / "copy");

    if (onDisk) {
        const double before = Best(3, {exe, "--check", "site"}, folder);
        const double after = Best(3, {exe, "--check", "run"}, folder);
        std::printf("--check, one core: unprotected site (a mail link every 10 kB) %.0f MB/s; "
                    "encoded site (nothing to report) %.0f MB/s (goal >= 500)\n",
                    megabytes / before, megabytes / after);
        const double again = Timed({exe, "/FE", "run", "run"}, folder);
        std::printf("/FE again on its own output, all cores: %.2f s (every page unchanged)\n",
                    again);
    }
    fs::remove_all(site);
    fs::remove_all(folder / "run");
}

// Mounts a tmpfs on folder, seen by this process and its children only;
// false with the reason when it may not.
bool MountMemory(const fs::path& folder, std::string& why) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("ventle-bench", folder.c_str(), "tmpfs", 0, "size=4g") != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[++i]));
    std::string pattern = fs::temp_directory_path() / "ventle-bench-site-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern.data());
    const Machine machine{folder / "Ventle", FolderRun::AvailableCores(), pairs};
    fs::copy_file(VENTLE_EXE, machine.exe);
    std::printf("best of %d runs; speed-up = the one-core run's time / this one's\n", pairs);

    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    const bool diskIsMemory = FileSystemName(disk) == "tmpfs";
    MeasureOn(machine, disk, diskIsMemory ? "memory file system (TMPDIR)" : "disk", !diskIsMemory);

    const fs::path memory = folder / "memory";
    fs::create_directory(memory);
    std::string why;
    if (MountMemory(memory, why)) {
        MeasureOn(machine, memory, "memory file system (tmpfs mounted by the bench)", false);
        ::umount2(memory.c_str(), MNT_DETACH);
    } else if (!diskIsMemory) {
        std::printf("-- memory file system: left out; no tmpfs could be mounted (%s) and TMPDIR "
                    "is not one: run with TMPDIR on a tmpfs\n",
                    why.c_str());
    }
    fs::remove_all(folder);
    return 0;
}
