#pragma once

#include <aio.h>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <string_view>

// A file replaced atomically: what is written goes to a temporary file in the
// destination's folder, which Commit flushes to disk and renames over the
// destination, keeping its permissions, owner and extended attributes. A
// symbolic link is followed, so the link stays and its target is replaced,
// except in a confined tree (see TreeFiles), where a link is refused and
// the temporary file is made and renamed in the folder the tree leads to.
// The temporary file is named "." + the destination's name (its first 200
// bytes) + ".ventle-" + six letters or digits, a name only this writer
// gives, and is locked while it is written; before it writes, a writer
// that is not part of a folder run removes the temporary files that runs
// ended before their time left for its destination (see RemoveStale).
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

    // Whether name is that of a temporary file of this writer beside target.
    static bool IsTemporaryOf(std::string_view name, std::string_view target);
    // A new name for a temporary file beside target.
    static std::string TemporaryNameFor(std::string_view target);
    // Removes from the folder the temporary files of the named targets that
    // are stale: this user's, last changed before since, and held by no
    // writer (a symbolic link, as a folder run mirrors one, holds no lock).
    // Returns how many went.
    static std::size_t RemoveStale(int folder, const std::set<std::string>& targets,
                                   const timespec& since);

private:
    [[noreturn]] void Fail(int error);
    void CreateTemporary();
    void KeepAttributes();
    void Discard();
    void StartFlush();
    int FinishFlush();

    std::u16string path_;
    std::string target_;
    // The target's folder and its name there, and the temporary file's name
    // there and its whole path.
    int folder_ = -1;
    std::string name_;
    std::string temporaryName_;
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
