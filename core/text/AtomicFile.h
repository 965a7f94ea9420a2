#pragma once

#include <aio.h>
#include <functional>
#include <string>
#include <string_view>

// A file replaced atomically: what is written goes to a temporary file in the
// destination's folder, which Commit flushes to disk and renames over the
// destination, keeping its permissions, owner and extended attributes. A
// symbolic link is followed, so the link stays and its target is replaced.
// Destroyed without a successful Commit, it removes the temporary file and
// leaves the destination as it was. Only regular files are replaced: a
// destination that is a device, a FIFO, a socket, a link to a descriptor or a
// dangling link is refused before anything is made. The path "-" is standard
// output, written as a stream. Every failure throws FileError naming the
// destination.
class AtomicFile {
public:
    explicit AtomicFile(const std::u16string& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

    const std::u16string& Path() const { return path_; }

    // From now on SIGTERM, SIGINT and SIGHUP remove the temporary files of
    // the files being written and end the process with 128 + the signal.
    static void RemoveTemporaryFilesOnSignals();

    // From now on (until called with an empty function) Commit neither
    // flushes nor renames: it closes the temporary file, forgets it and hands
    // its name and the file it is to replace to commit, which takes over. A
    // run of many files flushes them all with one syncfs and renames them
    // after it, which costs far less than a flush per file.
    using DeferredCommit =
        std::function<void(const std::string& temporary, const std::string& target)>;
    static void DeferCommits(DeferredCommit commit);

private:
    [[noreturn]] void Fail(int error);
    void CreateTemporary();
    void KeepAttributes();
    void Discard();
    void StartFlush();
    int FinishFlush();

    std::u16string path_;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool stream_ = false;
    long long written_ = 0;
    // A flush to disk of what was written so far, running in the background
    // while more is written.
    aiocb flush_{};
    bool flushing_ = false;
    long long flushStart_ = 0;
};
