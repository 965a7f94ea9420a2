#include "core/text/AtomicFile.h"

#include "core/text/FileError.h"
#include "core/text/mPath.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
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
    target_ = ReplacementTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw FileError::FromErrno(path_, EISDIR);
    if (exists && !S_ISREG(existing.st_mode))
        throw FileError(path_, NotRegular);
    CreateTemporary();
    if (exists)
        KeepOwner(fd_, existing);
    if (::fchmod(fd_, exists ? existing.st_mode & 07777 : NewFileMode()) != 0) {
        // No destructor runs for an object that was never made.
        const int error = LastError();
        Discard();
        throw FileError::FromErrno(path_, error);
    }
    if (exists)
        KeepAttributes();
}

void AtomicFile::CreateTemporary() {
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    // Short enough for the system's limit on a name whatever the target's length.
    const std::string name = target_.substr(folder.size()).substr(0, 200);
    temporary_ = folder + "." + name + ".XXXXXX";
    SignalsHeld held;
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        // The rename that replaces a file atomically needs a new file beside it.
        if (error == EACCES || error == EPERM || error == EROFS)
            throw FileError(path_, std::string("cannot create a temporary file beside it (") +
                                       std::strerror(error) + ")");
        throw FileError::FromErrno(path_, error);
    }
    Register(temporary_.c_str());
}

// Access lists and security labels are extended attributes. Those the system
// does not let this user set are left, as the owner is.
void AtomicFile::KeepAttributes() {
    const ssize_t length = ::listxattr(target_.c_str(), nullptr, 0);
    if (length <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(length));
    const ssize_t listed = ::listxattr(target_.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        const char* name = &names[at];
        const ssize_t size = ::getxattr(target_.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(target_.c_str(), name, value.data(), value.size());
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
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        SignalsHeld held;
        Unregister(temporary_.c_str());
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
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
    // A delayed write may only report its error on closing.
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0)
        Fail(LastError());
    SignalsHeld held;
    if (Deferred()) {
        Unregister(temporary_.c_str());
        const std::string temporary = std::exchange(temporary_, {});
        Deferred()(temporary, target_);
        return;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(LastError());
    Unregister(temporary_.c_str());
    temporary_.clear();
}

void AtomicFile::Fail(int error) {
    throw FileError::FromErrno(path_, error);
}
