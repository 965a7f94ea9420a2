#include "core/text/AtomicFile.h"

#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/TreeFiles.h"
#include "core/text/mPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* NotRegular = "not a regular file";

// The permissions a new file gets from the process's umask.
mode_t NewFileMode() {
    mode_t umask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &umask) == 1)
                break;
        std::fclose(status);
    }
    return 0666 & ~umask;
}

// Whether the path names a file in /proc, such as a process's descriptor,
// whatever links its folders go through (/dev/fd is one).
bool IsInProc(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    char resolved[PATH_MAX];
    if (!::realpath(folder.empty() ? "." : folder.c_str(), resolved))
        return false;
    const std::string_view canonical = resolved;
    return canonical == "/proc" || canonical.starts_with("/proc/");
}

// The file a path's symbolic links lead to, which is what gets replaced. A
// link in /proc stands for a descriptor (as /dev/stdout does), whose file is
// not the program's to replace; a dangling link leads nowhere.
std::string ReplacementTarget(const std::u16string& path) {
    std::string target = mPath::ToNative(path);
    for (int links = 0;; ++links) {
        if (IsInProc(target))
            throw FileError(path, NotRegular);
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        if (links == 40)
            throw FileError::FromErrno(path, ELOOP);
        std::string next(4096, '\0');
        const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
        if (length < 0)
            throw FileError::FromErrno(path, errno);
        next.resize(static_cast<size_t>(length));
        if (next.front() != '/')
            next = target.substr(0, target.rfind('/') + 1) + next;
        struct stat followed {};
        if (::stat(next.c_str(), &followed) != 0 && errno == ENOENT)
            throw FileError(path, NotRegular);
        target = std::move(next);
    }
}

// Where the system allows it; a user may not give files away, and that is no failure.
void KeepOwner(int fd, const struct stat& original) {
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        return;
}

int LastError() {
    return errno != 0 ? errno : EIO;
}

// The temporary files being written, which a signal removes. Slots hold the
// names' C strings; a signal handler may read them at any moment.
constexpr int TemporarySlots = 64;
std::atomic<const char*> temporaries[TemporarySlots];

void Register(const char* name) {
    for (auto& slot : temporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, name))
            return;
    }
}

void Unregister(const char* name) {
    for (auto& slot : temporaries) {
        const char* expected = name;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

AtomicFile::DeferredCommit& Deferred() {
    static AtomicFile::DeferredCommit commit;
    return commit;
}

constexpr int RemovingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveTemporariesAndExit(int signal) {
    for (auto& slot : temporaries)
        if (const char* name = slot.load())
            ::unlink(name);
    ::_exit(128 + signal);
}

// Holds the removing signals back while a temporary file changes its name or
// goes, so that no signal finds it half done.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : RemovingSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

} // namespace

void AtomicFile::DeferCommits(DeferredCommit commit) {
    Deferred() = std::move(commit);
}

void AtomicFile::RemoveTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndExit;
    sigemptyset(&action.sa_mask);
    for (int signal : RemovingSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : RemovingSignals)
        ::sigaction(signal, &action, nullptr);
}

AtomicFile::AtomicFile(const std::u16string& path) : path_(path) {
    if (path == u"-") {
        stream_ = true;
        fd_ = STDOUT_FILENO;
        return;
    }
    const std::string native = mPath::ToNative(path);
    target_ = TreeFiles::Confined(native) ? native : ReplacementTarget(path);
    folder_ = TreeFiles::OpenFolderOf(target_, name_);
    // No destructor runs for an object that was never made.
    try {
        struct stat existing {};
        const bool exists = ::fstatat(folder_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISLNK(existing.st_mode))
            throw FileError(path_, TreeFiles::LinkLeft);
        if (exists && S_ISDIR(existing.st_mode))
            throw FileError::FromErrno(path_, EISDIR);
        if (exists && !S_ISREG(existing.st_mode))
            throw FileError(path_, NotRegular);
        // A folder run removes what its earlier runs left before it starts.
        if (!Deferred()) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            RemoveStale(folder_, {name_}, now);
        }
        CreateTemporary();
        if (exists)
            KeepOwner(fd_, existing);
        if (::fchmod(fd_, exists ? existing.st_mode & 07777 : NewFileMode()) != 0)
            Fail(LastError());
        if (exists)
            KeepAttributes();
    } catch (...) {
        Discard();
        throw;
    }
}

void AtomicFile::CreateTemporary() {
    SignalsHeld held;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporaryName_ = TemporaryNameFor(name_);
        fd_ = ::openat(folder_, temporaryName_.c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        error = fd_ < 0 ? errno : 0;
    }
    if (fd_ < 0) {
        temporaryName_.clear();
        // The rename that replaces a file atomically needs a new file beside it.
        if (error == EACCES || error == EPERM || error == EROFS)
            throw FileError(path_, std::string("cannot create a temporary file beside it (") +
                                       std::strerror(error) + ")");
        throw FileError::FromErrno(path_, error);
    }
    // Another run takes it for a leftover only once this writer is gone.
    ::flock(fd_, LOCK_EX);
    temporary_ = target_.substr(0, target_.size() - name_.size()) + temporaryName_;
    Register(temporary_.c_str());
}

bool AtomicFile::IsTemporaryOf(std::string_view name, std::string_view target) {
    const std::string_view kept = target.substr(0, 200);
    constexpr std::string_view Mark = ".ventle-";
    if (name.size() != 1 + kept.size() + Mark.size() + 6 || name[0] != '.' ||
        name.substr(1, kept.size()) != kept || name.substr(1 + kept.size(), Mark.size()) != Mark)
        return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string AtomicFile::TemporaryNameFor(std::string_view target) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) {
        // Without the system's randomness a clock and the process make a name that O_EXCL checks.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long mixed = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
                                   static_cast<unsigned long long>(::getpid()) << 20;
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed >> 8 | mixed << 56;
        }
    }
    std::string name = "." + std::string(target.substr(0, 200)) + ".ventle-";
    for (const unsigned char byte : random)
        name += Letters[byte % (sizeof Letters - 1)];
    return name;
}

namespace {

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether the temporary file may go: this user's, older than since, and (a
// file, not a link) locked by nobody; held then keeps it locked while it goes.
bool Stale(int folder, const char* name, const timespec& since, int& held) {
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid() ||
        !Before(info.st_mtim, since))
        return false;
    if (S_ISLNK(info.st_mode))
        return true;
    if (!S_ISREG(info.st_mode))
        return false;
    held = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    return held >= 0 && ::fstat(held, &opened) == 0 && opened.st_ino == info.st_ino &&
           ::flock(held, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

std::size_t AtomicFile::RemoveStale(int folder, const std::set<std::string>& targets,
                                    const timespec& since) {
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return 0;
    }
    ::rewinddir(dir);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() < 15 || name[0] != '.')
            continue;
        // The name before the random part; a target's name may have been cut.
        const std::string base(name.substr(1, name.size() - 15));
        const auto candidate = targets.lower_bound(base);
        if (candidate != targets.end() && IsTemporaryOf(name, *candidate))
            stale.emplace_back(name);
    }
    ::closedir(dir);
    std::size_t removed = 0;
    for (const std::string& name : stale) {
        int held = -1;
        const bool stale = Stale(folder, name.c_str(), since, held);
        const FileDescriptor lock(held);
        if (stale && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

// Access lists and security labels are extended attributes. Those the system
// does not let this user set are left, as the owner is.
void AtomicFile::KeepAttributes() {
    const FileDescriptor target(::openat(
        folder_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const int fd = target.Get();
    const ssize_t length = fd < 0 ? -1 : ::flistxattr(fd, nullptr, 0);
    if (length <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(length));
    const ssize_t listed = ::flistxattr(fd, names.data(), names.size());
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        const char* name = &names[at];
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0 && ::fsetxattr(fd_, name, value.data(), static_cast<size_t>(got), 0) != 0)
            continue;
    }
}

AtomicFile::~AtomicFile() {
    if (!stream_)
        Discard();
}

void AtomicFile::Discard() {
    // The background flush uses the descriptor until it ends.
    FinishFlush();
    if (!temporaryName_.empty()) {
        SignalsHeld held;
        Unregister(temporary_.c_str());
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
        temporary_.clear();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

void AtomicFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(written == 0 ? EIO : LastError());
        bytes.remove_prefix(static_cast<size_t>(written));
        written_ += written;
    }
    if (!stream_)
        StartFlush();
}

// The disk takes what is already written while the caller makes more, so the
// flush in Commit has only the end left to wait for. The background flush
// costs the caller no time; only one runs at a time.
void AtomicFile::StartFlush() {
    constexpr long long FlushBytes = 4 << 20;
    if (written_ - flushStart_ < FlushBytes || Deferred())
        return;
    if (flushing_) {
        if (::aio_error(&flush_) == EINPROGRESS)
            return;
        if (const int error = FinishFlush())
            Fail(error);
    }
    flush_ = {};
    flush_.aio_fildes = fd_;
    // Where the system cannot flush in the background, Commit flushes everything.
    flushing_ = ::aio_fsync(O_DSYNC, &flush_) == 0;
    flushStart_ = written_;
}

// Waits for the background flush; returns its error, 0 when it succeeded.
int AtomicFile::FinishFlush() {
    if (!flushing_)
        return 0;
    flushing_ = false;
    const aiocb* const pending[] = {&flush_};
    while (::aio_error(&flush_) == EINPROGRESS)
        ::aio_suspend(pending, 1, nullptr);
    const int error = ::aio_error(&flush_);
    ::aio_return(&flush_);
    return error;
}

void AtomicFile::Commit() {
    if (stream_)
        return;
    if (const int error = FinishFlush())
        Fail(error);
    if (!Deferred() && ::fsync(fd_) != 0)
        Fail(LastError());
    // The lock stays until the file has its name; a delayed write may only
    // report its error on closing.
    const FileDescriptor lock(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0)
        Fail(LastError());
    SignalsHeld held;
    if (Deferred()) {
        Unregister(temporary_.c_str());
        temporaryName_.clear();
        const std::string temporary = std::exchange(temporary_, {});
        Deferred()(temporary, target_);
        return;
    }
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0)
        Fail(LastError());
    Unregister(temporary_.c_str());
    temporaryName_.clear();
    temporary_.clear();
}

void AtomicFile::Fail(int error) {
    throw FileError::FromErrno(path_, error);
}
