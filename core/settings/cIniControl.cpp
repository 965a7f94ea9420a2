#include "core/settings/cIniControl.h"

#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest value a read returns, in bytes of the code page.
constexpr size_t MaxValueBytes = 254;

// The longest start of the value that fits the read limit, cut between characters.
std::u16string CutToLimit(const std::u16string& value, const std::string& codePage) {
    const auto fits = [&](size_t length) {
        const std::u16string_view start = std::u16string_view(value).substr(0, length);
        return CodePage::Encode(start, codePage, CodePage::Unencodable::CharacterReference)
                   .size() <= MaxValueBytes;
    };
    if (fits(value.size()))
        return value;
    // Longer starts never take fewer bytes, so the longest that fits is found by halving.
    size_t low = 0;
    size_t high = value.size();
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // A cut inside a surrogate pair moves before the pair.
    if (low > 0 && value[low - 1] >= 0xD800 && value[low - 1] <= 0xDBFF)
        --low;
    return value.substr(0, low);
}

// An exclusive lock on the INI file itself, held while it is read, changed and
// replaced. Writers replace the file by renaming, so a lock taken on a file that
// has since been replaced is dropped and taken again on the current one.
class IniLock {
public:
    explicit IniLock(const std::u16string& path) : path_(mPath::ToNative(path)) {
        while (fd_ < 0) {
            created_ = false;
            fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
            if (fd_ < 0 && errno == ENOENT) {
                fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                created_ = fd_ >= 0;
                // Another writer created the file in between: open it. A name
                // that exists and still cannot be opened is a dangling link,
                // which no retry mends.
                if (fd_ < 0 && errno == EEXIST) {
                    if (!IsDanglingLink())
                        continue;
                    error_ = "dangling symbolic link";
                    return;
                }
            }
            if (fd_ < 0) {
                error_ = std::strerror(errno);
                return;
            }
            if (!Lock()) {
                error_ = std::strerror(errno);
                Close();
                return;
            }
            // Replaced by another writer while this one waited: lock the new file.
            if (!StillCurrent())
                Close();
        }
    }
    ~IniLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    IniLock(const IniLock&) = delete;
    IniLock& operator=(const IniLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Why the lock is not held.
    const std::string& Error() const { return error_; }
    // A file this lock created for nothing is taken away again.
    void DiscardIfCreated() {
        if (created_)
            ::unlink(path_.c_str());
    }

private:
    bool Lock() {
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    bool StillCurrent() const {
        struct stat locked {};
        struct stat current {};
        return ::fstat(fd_, &locked) == 0 && ::stat(path_.c_str(), &current) == 0 &&
               locked.st_ino == current.st_ino && locked.st_dev == current.st_dev;
    }
    void Close() {
        ::close(fd_);
        fd_ = -1;
    }
    bool IsDanglingLink() const {
        struct stat link {};
        struct stat target {};
        return ::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
               ::stat(path_.c_str(), &target) != 0 && errno == ENOENT;
    }

    std::string path_;
    std::string error_;
    int fd_ = -1;
    bool created_ = false;
};

bool HasLineBreak(const std::u16string& text) {
    return text.find_first_of(u"\r\n") != std::u16string::npos;
}

// Names and values that would change the file's structure are refused rather
// than written: a line break would start a new key or section.
bool CanBeStored(const std::u16string& section, const std::optional<std::u16string>& key,
                 const std::optional<std::u16string>& value) {
    if (HasLineBreak(section) || section.find(u']') != std::u16string::npos)
        return false;
    if (key && (HasLineBreak(*key) || key->find(u'=') != std::u16string::npos))
        return false;
    return !value || !HasLineBreak(*value);
}

} // namespace

std::u16string cIniControl::ReadINI(const std::u16string& section, const std::u16string& key,
                                    const std::u16string& def) const {
    return TakeSnapshot().ReadINI(section, key, def);
}

cIniControl::Snapshot cIniControl::TakeSnapshot() const {
    Snapshot snapshot;
    if (filename_.empty())
        return snapshot;
    snapshot.pointed_ = true;
    snapshot.codePage_ = CodePage::Name();
    snapshot.values_ = IniDocument::FromFile(filename_, snapshot.codePage_).Values();
    return snapshot;
}

std::u16string cIniControl::Snapshot::ReadINI(const std::u16string& section,
                                              const std::u16string& key,
                                              const std::u16string& def) const {
    if (!pointed_)
        return {};
    const std::optional<std::u16string> value = values_.Find(section, key);
    return value ? CutToLimit(*value, codePage_) : def;
}

bool cIniControl::WriteINI(const std::u16string& section, std::optional<std::u16string> key,
                           std::optional<std::u16string> value) {
    lastError_.clear();
    if (filename_.empty() || !CanBeStored(section, key, value))
        return false;
    IniLock lock(filename_);
    if (!lock.Held()) {
        lastError_ = Utf::ToUtf8(filename_) + ": " + lock.Error();
        return false;
    }
    try {
        IniDocument document(ReadFileBytes(filename_), CodePage::Name());
        const bool changed = !key     ? document.RemoveSection(section)
                             : !value ? document.RemoveKey(section, *key)
                                      : document.Set(section, *key, *value);
        if (changed)
            ReplaceFileContents(filename_, document.Bytes());
        else
            lock.DiscardIfCreated();
        return true;
    } catch (const FileError& error) {
        // Reading or replacing the file failed: the setting is not kept.
        lastError_ = error.what();
    } catch (const CodePage::Error& error) {
        // The code page cannot hold the value: the setting is not kept.
        lastError_ = Utf::ToUtf8(filename_) + ": " + error.what();
    }
    lock.DiscardIfCreated();
    return false;
}

bool cIniControl::ReadBool(const std::u16string& section, const std::u16string& key,
                           bool def) const {
    return ParseIniBool(ReadINI(section, key, u"")).value_or(def);
}

long cIniControl::ReadNumber(const std::u16string& section, const std::u16string& key,
                             long def) const {
    return ParseIniNumber(ReadINI(section, key, u"")).value_or(def);
}

std::optional<long> ParseIniNumber(const std::u16string& text) {
    const bool signed_ = !text.empty() && (text[0] == u'-' || text[0] == u'+');
    size_t i = signed_ ? 1 : 0;
    if (i >= text.size())
        return std::nullopt;
    long number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9' || number > (LONG_MAX - 9) / 10)
            return std::nullopt;
        number = number * 10 + (text[i] - u'0');
    }
    return text[0] == u'-' ? -number : number;
}

std::optional<bool> ParseIniBool(const std::u16string& text) {
    if (Utf::EqualsIgnoringAsciiCase(text, u"true"))
        return true;
    if (Utf::EqualsIgnoringAsciiCase(text, u"false"))
        return false;
    const std::optional<long> number = ParseIniNumber(text);
    return number ? std::optional<bool>(*number != 0) : std::nullopt;
}
