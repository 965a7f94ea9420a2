#include "core/text/AtomicFile.h"

#include "core/text/FileError.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

std::string ReplacementTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Where the system allows it; a user may not give files away, and that is no failure.
void KeepOwner(int fd, const struct stat& original) {
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        return;
}

int LastError() {
    return errno != 0 ? errno : EIO;
}

} // namespace

AtomicFile::AtomicFile(const std::u16string& path)
    : path_(path), target_(ReplacementTarget(mPath::ToNative(path))) {
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    // Short enough for the system's limit on a name whatever the target's length.
    const std::string name = target_.substr(folder.size()).substr(0, 200);
    temporary_ = folder + "." + name + ".XXXXXX";
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw FileError::FromErrno(path_, errno);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (::fchmod(fd_, exists ? existing.st_mode & 07777 : NewFileMode()) != 0) {
        // No destructor runs for an object that was never made.
        const int error = LastError();
        ::close(fd_);
        ::unlink(temporary_.c_str());
        throw FileError::FromErrno(path_, error);
    }
    if (exists)
        KeepOwner(fd_, existing);
}

AtomicFile::~AtomicFile() {
    // The background flush uses the descriptor until it ends.
    FinishFlush();
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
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
    StartFlush();
}

// The disk takes what is already written while the caller makes more, so the
// flush in Commit has only the end left to wait for. The background flush
// costs the caller no time; only one runs at a time.
void AtomicFile::StartFlush() {
    constexpr long long FlushBytes = 4 << 20;
    if (written_ - flushStart_ < FlushBytes)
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
    if (const int error = FinishFlush())
        Fail(error);
    if (::fsync(fd_) != 0)
        Fail(LastError());
    // A delayed write may only report its error on closing.
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(LastError());
    temporary_.clear();
}

void AtomicFile::Fail(int error) {
    throw FileError::FromErrno(path_, error);
}
