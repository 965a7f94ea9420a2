#include "core/batch/FolderRun.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/ExposedAddresses.h"
#include "core/batch/HiddenDecoys.h"
#include "core/batch/MailAddressFile.h"
#include "core/batch/MailtoRemoval.h"
#include "core/batch/PageFile.h"
#include "core/batch/Progress.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/AtomicFile.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/TreeFiles.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/EngineOptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <new>
#include <poll.h>
#include <sched.h>
#include <set>
#include <signal.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace FolderRun {
namespace {

using SiteFiles::File;

// Renames wait on the file system, not on a core: this many run at once
// whatever the number of workers.
constexpr unsigned RenameThreads = 16;

std::string Joined(const std::string& folder, const std::string& relative) {
    return folder.back() == '/' ? folder + relative : folder + "/" + relative;
}

// What became of one file in a worker.
struct Outcome {
    enum Kind : unsigned char { Unchanged, Pending, Failed } kind = Unchanged;
    std::uint64_t addresses = 0;
    // Pending: the temporary file and the file it replaces; the file read
    // and both files' states when the work on them began, which they must
    // still be in when the new file takes its place.
    std::string temporary;
    std::string target;
    std::string source;
    TreeFiles::State sourceState;
    TreeFiles::State targetState;
    // Failed: "path: reason".
    std::string error;
};

// Records from a worker to the run: a length, then the fields.
class Record {
public:
    void Number(std::uint64_t n) { bytes_.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void Text(const std::string& text) {
        Number(text.size());
        bytes_ += text;
    }
    void State(const TreeFiles::State& state) {
        for (const std::uint64_t n :
             {std::uint64_t{state.exists}, std::uint64_t{state.device}, std::uint64_t{state.inode},
              static_cast<std::uint64_t>(state.size),
              static_cast<std::uint64_t>(state.modified.tv_sec),
              static_cast<std::uint64_t>(state.modified.tv_nsec),
              static_cast<std::uint64_t>(state.changed.tv_sec),
              static_cast<std::uint64_t>(state.changed.tv_nsec)})
            Number(n);
    }
    std::string Framed() const {
        std::string framed;
        const std::uint64_t size = bytes_.size();
        framed.append(reinterpret_cast<const char*>(&size), sizeof size);
        return framed + bytes_;
    }

private:
    std::string bytes_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Number() {
        std::uint64_t n = 0;
        std::memcpy(&n, bytes_.data() + at_, sizeof n);
        at_ += sizeof n;
        return n;
    }
    std::string Text() {
        const std::size_t size = Number();
        std::string text(bytes_.substr(at_, size));
        at_ += size;
        return text;
    }
    TreeFiles::State State() {
        TreeFiles::State state;
        state.exists = Number() != 0;
        state.device = static_cast<dev_t>(Number());
        state.inode = static_cast<ino_t>(Number());
        state.size = static_cast<off_t>(Number());
        state.modified.tv_sec = static_cast<time_t>(Number());
        state.modified.tv_nsec = static_cast<long>(Number());
        state.changed.tv_sec = static_cast<time_t>(Number());
        state.changed.tv_nsec = static_cast<long>(Number());
        return state;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

#ifdef VENTLE_COVERAGE
extern "C" void __gcov_dump(); // NOLINT(bugprone-reserved-identifier): gcc's own
#endif

// A worker ends with _exit, which runs no exit handlers: a coverage build
// writes the worker's counts first, so the folder runs count.
[[noreturn]] void EndWorker(int status) {
#ifdef VENTLE_COVERAGE
    __gcov_dump();
#endif
    ::_exit(status);
}

void WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(3); // the run has gone: nothing is left to tell
        done += static_cast<std::size_t>(n);
    }
}

// Whether two files hold the same bytes; false when either cannot be read.
bool SameBytes(const std::string& a, const std::string& b) {
    struct stat infoA {
    }, infoB{};
    if (::stat(a.c_str(), &infoA) != 0 || ::stat(b.c_str(), &infoB) != 0 ||
        infoA.st_size != infoB.st_size)
        return false;
    FileDescriptor fileA(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
    FileDescriptor fileB(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    if (fileA.Get() < 0 || fileB.Get() < 0)
        return false;
    std::string bufferA(1 << 16, '\0'), bufferB(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(fileA.Get(), bufferA.data(), bufferA.size());
        if (n <= 0)
            return n == 0;
        ssize_t got = 0;
        while (got < n) {
            const ssize_t m = ::read(fileB.Get(), bufferB.data() + got, n - got);
            if (m <= 0)
                return false;
            got += m;
        }
        if (std::memcmp(bufferA.data(), bufferB.data(), n) != 0)
            return false;
    }
}

// The work of one worker process on one file.
class FileJob {
public:
    FileJob(const std::string& source, const std::string& destination, const Options& options)
        : source_(source), destination_(destination), options_(options),
          inPlace_(source == destination) {}

    Outcome operator()(const File& file) {
        const std::string from = Joined(source_, file.relative);
        const std::string to = Joined(destination_, file.relative);
        commits_.clear();
        Outcome outcome;
        try {
            // Taken before the file is read: a change from now on shows.
            outcome.source = from;
            outcome.sourceState = TreeFiles::StateOf(from);
            outcome.targetState = inPlace_ ? outcome.sourceState : TreeFiles::StateOf(to);
            if (file.link)
                return CopyLink(from, to, outcome);
            if (!file.page) {
                Copy(from, to);
            } else {
                const PlainAddresses before = PlainAddressesOf(
                    mPath::FromNative(from), options_.processor == Processor::EncodePage);
                if (Skipped(before))
                    Copy(from, to);
                else
                    Process(from, to, file.relative);
                outcome.addresses = before.count;
            }
        } catch (const FileError& error) {
            return Failure(error.what());
        } catch (const CodePage::Error& error) {
            return Failure(from + ": " + error.what());
        } catch (const std::bad_alloc&) {
            return Failure(from + ": not enough memory");
        } catch (const std::exception& error) {
            return Failure(from + ": " + error.what());
        }
        KeepMode(from, to);
        return Settle(outcome);
    }

    // Where the atomic writer hands each finished file.
    void Commit(const std::string& temporary, const std::string& target) {
        commits_.push_back({temporary, target});
    }

private:
    Outcome Failure(const std::string& error) {
        for (const auto& [temporary, target] : commits_)
            ::unlink(temporary.c_str());
        Outcome outcome;
        outcome.kind = Outcome::Failed;
        outcome.error = error;
        return outcome;
    }

    // A file new in the destination gets the permissions of its source, as
    // a copy would; a file that was there keeps its own.
    void KeepMode(const std::string& from, const std::string& to) const {
        struct stat source {
        }, existing{};
        if (inPlace_ || commits_.empty() || ::stat(to.c_str(), &existing) == 0 ||
            ::stat(from.c_str(), &source) != 0)
            return;
        ::chmod(commits_.back().first.c_str(), source.st_mode & 07777);
    }

    bool Skipped(const PlainAddresses& addresses) const {
        return options_.processor == Processor::EncodePage &&
               LeftAsItIsByPageEncoding(addresses, options_.batch.customStringsFile);
    }

    void Copy(const std::string& from, const std::string& to) {
        if (inPlace_)
            return;
        FileDescriptor input(OpenForReading(mPath::FromNative(from)));
        AtomicFile output(mPath::FromNative(to));
        std::string buffer(1 << 20, '\0');
        for (;;) {
            const ssize_t n = ::read(input.Get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw FileError::FromErrno(mPath::FromNative(from), errno);
            if (n == 0)
                break;
            output.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
        output.Commit();
    }

    void Process(const std::string& from, const std::string& to, const std::string& relative) {
        const std::u16string source = mPath::FromNative(from);
        const std::u16string destination = mPath::FromNative(to);
        const BatchOptions& batch = options_.batch;
        switch (options_.processor) {
        case Processor::EncodeAddresses:
            EncodeMailAddressesInFile(source, destination, batch, {}, TreeRoot(relative));
            break;
        case Processor::EncodePage:
            if (HasHiddenDecoys(batch.encodeType))
                EncodePageFileWithDecoys(source, destination, batch, {}, TreeRoot(relative));
            else
                EncodePageFile(source, destination, batch);
            break;
        case Processor::RemoveMailto:
            RemoveMailtoLinksInFile(source, destination, batch);
            break;
        }
    }

    // The way from the page to the tree's root.
    static std::u16string TreeRoot(const std::string& relative) {
        std::u16string root;
        for (std::size_t slash = relative.find('/'); slash != relative.npos;
             slash = relative.find('/', slash + 1))
            root += u"../";
        return root;
    }

    // A new file that holds what its destination already holds is dropped,
    // so a run over its own output touches nothing.
    Outcome Settle(Outcome outcome) {
        if (commits_.empty())
            return outcome;
        const auto [temporary, target] = commits_.back();
        for (std::size_t i = 0; i + 1 < commits_.size(); ++i)
            ::unlink(commits_[i].first.c_str());
        if (SameBytes(temporary, target)) {
            ::unlink(temporary.c_str());
            outcome.addresses = 0;
            return outcome;
        }
        try {
            const std::size_t after = PlainAddressesOf(mPath::FromNative(temporary), false).count;
            outcome.addresses = outcome.addresses > after ? outcome.addresses - after : 0;
        } catch (const std::exception&) {
            // The count is only told; the file itself was written.
        }
        StartWriteback(temporary);
        outcome.kind = Outcome::Pending;
        outcome.temporary = temporary;
        outcome.target = target;
        return outcome;
    }

    // The disk starts taking the new file now, while the workers go on, so
    // the run's one flush before the renames finds most of it written.
    static void StartWriteback(const std::string& temporary) {
        FileDescriptor file(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.Get() >= 0)
            ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    // A link that is not followed is made again as the same link.
    Outcome CopyLink(const std::string& from, const std::string& to, Outcome outcome) {
        if (inPlace_)
            return outcome;
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0)
            return Failure(from + ": " + std::strerror(errno));
        target.resize(static_cast<std::size_t>(length));
        std::string name;
        const FileDescriptor folder(TreeFiles::OpenFolderOf(to, name));
        std::string existing(4096, '\0');
        const ssize_t had =
            ::readlinkat(folder.Get(), name.c_str(), existing.data(), existing.size());
        if (had >= 0 && existing.substr(0, static_cast<std::size_t>(had)) == target)
            return outcome;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string temporary = AtomicFile::TemporaryNameFor(name);
            if (::symlinkat(target.c_str(), folder.Get(), temporary.c_str()) == 0) {
                outcome.kind = Outcome::Pending;
                outcome.temporary = to.substr(0, to.size() - name.size()) + temporary;
                outcome.target = to;
                return outcome;
            }
            if (errno != EEXIST)
                break;
        }
        return Failure(to + ": " + std::strerror(errno));
    }

    const std::string& source_;
    const std::string& destination_;
    const Options& options_;
    bool inPlace_;
    std::vector<std::pair<std::string, std::string>> commits_;
};

// Takes files off the shared counter until none is left, telling the run
// about each on fd.
[[noreturn]] void Work(int fd, std::atomic<std::size_t>& next, const std::vector<File>& files,
                       FileJob& job) {
    // Pages come and go by the thousand: the memory of one is kept for the
    // next instead of going back to the system and being faulted in anew.
    ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    AtomicFile::DeferCommits([&job](const std::string& temporary, const std::string& target) {
        job.Commit(temporary, target);
    });
    for (std::size_t index = next++; index < files.size(); index = next++) {
        Record started;
        started.Number(0);
        started.Number(index);
        WriteAll(fd, started.Framed());
        const Outcome outcome = job(files[index]);
        Record done;
        done.Number(1);
        done.Number(index);
        done.Number(outcome.kind);
        done.Number(outcome.addresses);
        done.Text(outcome.temporary);
        done.Text(outcome.target);
        done.Text(outcome.error);
        done.Text(outcome.source);
        done.State(outcome.sourceState);
        done.State(outcome.targetState);
        WriteAll(fd, done.Framed());
    }
    std::fflush(nullptr);
    EndWorker(0);
}

void Report(const std::string& error) {
    std::fprintf(stderr, "Ventle: %s\n", error.c_str());
}

std::string Millions(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f M", static_cast<double>(bytes) / 1e6);
    return text;
}

// The run's side: starts the workers, follows them, then puts the new files
// in place.
class Run_ {
public:
    Run_(const std::string& source, const std::string& destination, const Options& options,
         std::vector<File> files)
        : source_(source), destination_(destination), options_(options), files_(std::move(files)),
          progress_(TerminalProgress::Unit::Bytes) {
        for (const File& file : files_)
            totalBytes_ += file.size;
    }

    Summary& Go() {
        const unsigned cores = options_.jobs ? options_.jobs : AvailableCores();
        const unsigned workers = static_cast<unsigned>(
            std::max<std::size_t>(1, std::min<std::size_t>(cores, files_.size())));
        threads_ = workers;
        // The run's signals are taken in its own loop: a worker is stopped,
        // removing what it writes, and the files written are not left behind.
        sigset_t signals, previous;
        sigemptyset(&signals);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&signals, signal);
        ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
        signals_ = ::signalfd(-1, &signals, SFD_CLOEXEC);
        if (!files_.empty())
            Follow(Start(workers));
        Place();
        Flush();
        if (const int signal = Caught())
            ::_exit(128 + signal);
        ::close(signals_);
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return summary_;
    }

private:
    struct Pending {
        std::string temporary;
        std::string target;
        std::uint64_t addresses;
        std::string source;
        TreeFiles::State sourceState;
        TreeFiles::State targetState;
        // Filled as the file goes in place: its folder, the names there, and
        // what kept it from its place.
        int folder = -1;
        std::string name;
        std::string temporaryName;
        std::string problem;
    };

    struct Worker {
        pid_t pid;
        int fd;
        std::string buffer;
        std::set<std::size_t> running;
    };

    std::vector<Worker> Start(unsigned count) {
        // The counter lives in memory the workers share.
        void* shared = ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            throw std::bad_alloc();
        auto* next = new (shared) std::atomic<std::size_t>(0);
        next_ = next;
        FileJob job(source_, destination_, options_);
        std::fflush(nullptr);
        std::vector<Worker> workers;
        for (unsigned i = 0; i < count; ++i) {
            int pipe[2];
            if (::pipe2(pipe, O_CLOEXEC) != 0)
                break;
            const pid_t pid = ::fork();
            if (pid == 0) {
                // A worker keeps the run's signals blocked: the run stops it
                // between two files; if the run itself is killed, so is it.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::close(pipe[0]);
                for (const Worker& other : workers)
                    ::close(other.fd);
                Work(pipe[1], *next, files_, job);
            }
            ::close(pipe[1]);
            if (pid < 0) {
                ::close(pipe[0]);
                break;
            }
            workers.push_back({pid, pipe[0], {}, {}});
        }
        if (workers.empty())
            throw std::runtime_error(std::string("cannot start a worker: ") + std::strerror(errno));
        return workers;
    }

    void Follow(std::vector<Worker> workers) {
        std::vector<pollfd> polled;
        while (!workers.empty()) {
            polled.clear();
            for (const Worker& worker : workers)
                polled.push_back({worker.fd, POLLIN, 0});
            polled.push_back({signals_, POLLIN, 0});
            if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
                break;
            if (polled.back().revents && !stopped_) {
                // No worker takes another file; what they finish is still told.
                stopped_ = Caught();
                next_->store(files_.size() + (std::size_t{1} << 40));
            }
            for (std::size_t i = workers.size(); i-- > 0;) {
                if (!polled[i].revents)
                    continue;
                if (!Read(workers[i])) {
                    Ended(workers[i]);
                    workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            ShowProgress(false);
            // The files written so far go in place while the workers go on,
            // so the flushes and renames of a long run overlap its work and
            // few are left for its end.
            if (pending_.size() >= std::max<std::size_t>(64, files_.size() / 16))
                Place();
        }
        ShowProgress(true);
        if (stopped_) {
            for (const Pending& file : pending_)
                ::unlink(file.temporary.c_str());
            ::_exit(128 + stopped_);
        }
    }

    // The signal taken, 0 when none came.
    int Caught() {
        signalfd_siginfo info{};
        pollfd ready{signals_, POLLIN, 0};
        if (::poll(&ready, 1, 0) != 1 || ::read(signals_, &info, sizeof info) != sizeof info)
            return 0;
        return static_cast<int>(info.ssi_signo);
    }

    // False once the worker has closed its end.
    bool Read(Worker& worker) {
        char chunk[1 << 16];
        const ssize_t n = ::read(worker.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            return true;
        if (n <= 0)
            return false;
        worker.buffer.append(chunk, static_cast<std::size_t>(n));
        for (;;) {
            std::uint64_t size = 0;
            if (worker.buffer.size() < sizeof size)
                break;
            std::memcpy(&size, worker.buffer.data(), sizeof size);
            if (worker.buffer.size() < sizeof size + size)
                break;
            Take(worker, Reader(std::string_view(worker.buffer).substr(sizeof size, size)));
            worker.buffer.erase(0, sizeof size + size);
        }
        return true;
    }

    void Take(Worker& worker, Reader record) {
        const std::uint64_t type = record.Number();
        const std::size_t index = record.Number();
        if (type == 0) {
            worker.running.insert(index);
            return;
        }
        worker.running.erase(index);
        Outcome outcome;
        outcome.kind = static_cast<Outcome::Kind>(record.Number());
        outcome.addresses = record.Number();
        outcome.temporary = record.Text();
        outcome.target = record.Text();
        outcome.error = record.Text();
        outcome.source = record.Text();
        outcome.sourceState = record.State();
        outcome.targetState = record.State();
        Done(index, outcome);
    }

    void Done(std::size_t index, const Outcome& outcome) {
        ++filesDone_;
        bytesDone_ += files_[index].size;
        switch (outcome.kind) {
        case Outcome::Unchanged:
            ++summary_.unchanged;
            break;
        case Outcome::Pending:
            pending_.push_back({outcome.temporary,
                                outcome.target,
                                outcome.addresses,
                                outcome.source,
                                outcome.sourceState,
                                outcome.targetState,
                                -1,
                                {},
                                {},
                                {}});
            break;
        case Outcome::Failed:
            Report(outcome.error);
            ++summary_.failed;
            break;
        }
    }

    void Ended(Worker& worker) {
        ::close(worker.fd);
        int status = 0;
        ::waitpid(worker.pid, &status, 0);
        for (const std::size_t index : worker.running) {
            Outcome failed;
            failed.kind = Outcome::Failed;
            failed.error = Joined(source_, files_[index].relative) + ": " +
                           (WIFSIGNALED(status) ? std::string("the work on it ended by signal ") +
                                                      std::to_string(WTERMSIG(status))
                                                : std::string("the work on it ended unexpectedly"));
            Done(index, failed);
        }
    }

    void ShowProgress(bool last) {
        progress_.UpdateText("Ventle: " + std::to_string(filesDone_) + " / " +
                                 std::to_string(files_.size()) + " files, " + Millions(bytesDone_) +
                                 " / " + Millions(totalBytes_) + " bytes",
                             last);
    }

    // The files pending, in place: one flush of every file system they are
    // on, then the renames. The flush also makes the renames of the files
    // placed before lasting, so a long run flushes once per batch; Flush
    // makes the last renames last.
    void Place() {
        if (pending_.empty())
            return;
        std::map<std::string, FileDescriptor> folders;
        for (Pending& file : pending_)
            OpenFolder(file, folders);
        const bool flushed = Flush();
        RenameAll(flushed, std::max(threads_, RenameThreads));
        for (const Pending& file : pending_) {
            if (!file.problem.empty()) {
                Report(file.problem);
                if (file.folder >= 0)
                    ::unlinkat(file.folder, file.temporaryName.c_str(), 0);
                ++summary_.failed;
                continue;
            }
            ++summary_.changed;
            summary_.addresses += file.addresses;
        }
        pending_.clear();
    }

    // The folder of the file, opened as the worker's writer opened it, and
    // one on each file system written to, for the flush.
    void OpenFolder(Pending& file, std::map<std::string, FileDescriptor>& folders) {
        const std::size_t slash = file.target.rfind('/');
        file.name = file.target.substr(slash + 1);
        file.temporaryName = file.temporary.substr(file.temporary.rfind('/') + 1);
        auto folder = folders.find(file.target.substr(0, slash));
        if (folder == folders.end()) {
            try {
                std::string name;
                folder = folders
                             .emplace(file.target.substr(0, slash),
                                      TreeFiles::OpenFolderOf(file.target, name))
                             .first;
            } catch (const FileError& error) {
                file.problem = error.what();
                return;
            }
            struct stat info {};
            if (::fstat(folder->second.Get(), &info) == 0 && !systems_.count(info.st_dev))
                systems_.emplace(info.st_dev, ::fcntl(folder->second.Get(), F_DUPFD_CLOEXEC, 0));
        }
        file.folder = folder->second.Get();
    }

    // Flushes every file system written to; false when one could not be.
    bool Flush() {
        bool flushed = true;
        for (const auto& [device, fd] : systems_)
            flushed = ::syncfs(fd.Get()) == 0 && flushed;
        return flushed;
    }

    // The renames, on as many threads: each rename over a file waits on the
    // file system's journal by itself, so many at once take the time of few.
    void RenameAll(bool flushed, unsigned threads) {
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i = next++; i < pending_.size(); i = next++) {
                Pending& file = pending_[i];
                if (file.problem.empty())
                    file.problem = flushed ? Rename(file) : file.target + ": " + std::strerror(EIO);
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads && t < pending_.size(); ++t)
            pool.emplace_back(work);
        work();
        for (std::thread& thread : pool)
            thread.join();
    }

    // Puts the new file in place, unless the page or the file it replaces
    // has changed since the work on it began: then the change stays. The
    // problem, empty when the file is in place.
    static std::string Rename(const Pending& file) {
        constexpr const char* Changed = ": changed during the run; left as it is";
        const bool followLinks = !TreeFiles::Confined(file.target);
        if (TreeFiles::StateOf(file.folder, file.name, followLinks) != file.targetState)
            return file.target + Changed;
        if (file.source != file.target && SourceChanged(file))
            return file.source + Changed;
        const int folder = file.folder;
        const char* from = file.temporaryName.c_str();
        const char* to = file.name.c_str();
        // A file that was not there must not be replaced if one came since.
        int result = file.targetState.exists
                         ? ::renameat(folder, from, folder, to)
                         : ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL && !file.targetState.exists)
            result = ::renameat(folder, from, folder, to);
        if (result != 0)
            return file.target +
                   (errno == EEXIST ? Changed : ": " + std::string(std::strerror(errno)));
        return {};
    }

    static bool SourceChanged(const Pending& file) {
        try {
            return TreeFiles::StateOf(file.source) != file.sourceState;
        } catch (const FileError&) {
            return true;
        }
    }

    const std::string& source_;
    const std::string& destination_;
    const Options& options_;
    std::vector<File> files_;
    TerminalProgress progress_;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::size_t filesDone_ = 0;
    std::vector<Pending> pending_;
    // A folder on each file system the run has written to.
    std::map<dev_t, FileDescriptor> systems_;
    unsigned threads_ = 1;
    int signals_ = -1;
    std::atomic<std::size_t>* next_ = nullptr;
    // The signal that stopped the run, 0 while none has.
    int stopped_ = 0;
    Summary summary_;
};

// Makes the destination's folders for every file; false with the error
// reported for each that cannot be made.
void MakeFolders(const std::string& destination, std::vector<File>& files, Summary& summary) {
    std::set<std::string> made;
    std::vector<File> kept;
    for (File& file : files) {
        const std::size_t slash = file.relative.rfind('/');
        const std::string folder = slash == file.relative.npos
                                       ? destination
                                       : Joined(destination, file.relative.substr(0, slash));
        if (!made.count(folder)) {
            try {
                TreeFiles::MakeFolders(folder);
            } catch (const FileError& error) {
                Report(error.what());
                ++summary.failed;
                continue;
            }
            made.insert(folder);
        }
        kept.push_back(std::move(file));
    }
    files = std::move(kept);
}

// The process that holds the lock on the folder, 0 when it cannot be told.
long LockHolder(int folder) {
    struct stat info {};
    FILE* locks = ::fstat(folder, &info) == 0 ? std::fopen("/proc/locks", "re") : nullptr;
    if (!locks)
        return 0;
    long holder = 0;
    char line[256];
    while (holder == 0 && std::fgets(line, sizeof line, locks)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
        char kind[16] = {};
        long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major, &minor,
                        &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && inode == info.st_ino &&
            major == major(info.st_dev) && minor == minor(info.st_dev))
            holder = pid;
    }
    std::fclose(locks);
    return holder;
}

// Takes the lock of the tree the run writes to, which its processes hold
// until the run ends: another run on it waits for it, or with wait false
// fails with Busy.
int LockTree(const std::string& root, bool wait) {
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw FileError::FromErrno(mPath::FromNative(root), errno);
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0)
        return folder;
    const long holder = LockHolder(folder);
    const std::string busy = root + ": another run" +
                             (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") +
                             " is working on this folder";
    if (!wait) {
        ::close(folder);
        throw Busy(busy);
    }
    Report(busy + "; waiting for it to end");
    while (::flock(folder, LOCK_EX) != 0)
        if (errno != EINTR)
            throw FileError::FromErrno(mPath::FromNative(root), errno);
    return folder;
}

} // namespace

unsigned AvailableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

namespace {

// The rule that hides the decoys and the script file of the script-file
// form, once for the whole tree, where the pages link them.
void WriteTreeFiles(const std::string& destination, const Options& options, Summary& summary) {
    const BatchOptions& batch = options.batch;
    // The mailto removal keeps no address in a text, where decoys stand.
    if (!HasHiddenDecoys(batch.encodeType) || options.processor == Processor::RemoveMailto)
        return;
    const auto write = [&](std::u16string_view name, const std::string& bytes) {
        try {
            BatchFiles::WriteIfChanged(mPath::FromNative(Joined(destination, Utf::ToUtf8(name))),
                                       bytes);
        } catch (const FileError& error) {
            Report(error.what());
            ++summary.failed;
        }
    };
    write(HiddenDecoys::StylesheetName, Utf::ToUtf8(HiddenDecoys::Rule()) + "\n");
    if (batch.encodeType == ScriptFileForm)
        write(HiddenDecoys::ScriptName, HiddenDecoys::ScriptText());
}

} // namespace

Summary Run(const std::string& source, const std::string& destination, const Options& options) {
    const bool inPlace = source == destination;
    TreeFiles::MakeFolders(destination);
    const FileDescriptor lock(LockTree(destination, options.wait));
    // Only what is older than the run can be an earlier run's leftover.
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    // Links in the trees are left as they are, not followed, even those put
    // in place while the run works.
    if (!options.selection.followLinks)
        TreeFiles::Confine(inPlace ? std::vector{source} : std::vector{source, destination});
    SiteFiles::Walked walked =
        SiteFiles::Walk(source, options.selection, inPlace ? "" : destination);
    Summary summary;
    for (const std::string& error : walked.errors) {
        Report(error);
        ++summary.failed;
    }
    summary.links = walked.folderLinks;
    std::vector<File> files;
    for (File& file : walked.files) {
        summary.links += file.link ? 1 : 0;
        if (file.page || !inPlace)
            files.push_back(std::move(file));
    }
    // The largest files go first: the last to finish is then a small one,
    // and no core waits long at the end of the run for another.
    std::stable_sort(files.begin(), files.end(),
                     [](const File& a, const File& b) { return a.size > b.size; });
    if (!inPlace)
        MakeFolders(destination, files, summary);
    // What an interrupted run left beside these files goes first.
    SiteFiles::RemoveStrayTemporaries(destination, files, started);
    Summary ran = Run_(source, destination, options, std::move(files)).Go();
    ran.failed += summary.failed;
    ran.links = summary.links;
    if (ran.changed > 0)
        WriteTreeFiles(destination, options, ran);
    TreeFiles::Confine({});
    return ran;
}

std::string SummaryLine(const Summary& s) {
    return "Ventle: " + std::to_string(s.changed + s.unchanged + s.failed) +
           " files: " + std::to_string(s.changed) + " changed, " + std::to_string(s.unchanged) +
           " unchanged, " + std::to_string(s.failed) + " failed; " + std::to_string(s.addresses) +
           " addresses encoded" +
           (s.links ? "; " + std::to_string(s.links) + " links not followed" : "");
}

} // namespace FolderRun
