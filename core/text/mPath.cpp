#include "core/text/mPath.h"

#include "core/text/Utf.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mPath {

namespace {

char16_t Separator(PathStyle style) {
    return style == PathStyle::Windows ? u'\\' : u'/';
}

// "C:\" or "/": the shortest path that is a root.
size_t RootLength(PathStyle style) {
    return style == PathStyle::Windows ? 3 : 1;
}

bool IsAbsolute(const std::u16string& path, PathStyle style) {
    if (style == PathStyle::Windows)
        return path.size() > 2 && path.compare(1, 2, u":\\") == 0;
    return !path.empty() && path[0] == u'/';
}

// Windows names ignore letter case; POSIX names do not.
bool SameText(std::u16string_view a, std::u16string_view b, PathStyle style) {
    return style == PathStyle::Windows ? Utf::EqualsIgnoringAsciiCase(a, b) : a == b;
}

std::u16string_view Prefix(const std::u16string& text, size_t n) {
    return std::u16string_view(text).substr(0, n);
}

bool IsFile(const std::string& nativePath) {
    struct stat info {};
    return ::stat(nativePath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::vector<std::u16string> SearchFolders() {
    std::vector<std::u16string> folders{AppFolder(), CurrentFolder()};
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry of PATH means the current folder.
        folders.push_back(
            WithTrailingBackslash(folder.empty() ? u"." : FromNative(std::string(folder))));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return folders;
}

} // namespace

std::u16string AppFolder() {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0)
        return CurrentFolder();
    buffer.resize(static_cast<size_t>(length));
    return FolderOf(FromNative(buffer));
}

std::u16string CurrentFolder() {
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return u"./";
    buffer.resize(buffer.find('\0'));
    return WithTrailingBackslash(FromNative(buffer));
}

std::u16string WithTrailingBackslash(const std::u16string& path, PathStyle style) {
    if (!path.empty() && path.back() == Separator(style))
        return path;
    return path + Separator(style);
}

std::u16string WithoutTrailingBackslash(const std::u16string& path, PathStyle style) {
    if (path.size() > RootLength(style) && path.back() == Separator(style))
        return path.substr(0, path.size() - 1);
    return path;
}

std::u16string FolderOf(const std::u16string& path, PathStyle style) {
    const size_t last = path.rfind(Separator(style));
    return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

std::u16string ResolvePath(const std::u16string& path, const std::u16string& base,
                           PathStyle style) {
    if (IsAbsolute(path, style))
        return path;
    const std::u16string up = std::u16string(u"..") + Separator(style);
    std::u16string rest = path;
    std::u16string folder = WithTrailingBackslash(base, style);
    while (rest.size() > 3 && rest.compare(0, 3, up) == 0) {
        rest.erase(0, 3);
        folder = FolderOf(WithoutTrailingBackslash(folder, style), style);
    }
    return WithTrailingBackslash(folder, style) + rest;
}

std::u16string MakeRelativePath(const std::u16string& path, const std::u16string& base,
                                PathStyle style) {
    std::u16string folder = WithTrailingBackslash(base, style);
    // POSIX has no drives: the drive test always passes there.
    if (style == PathStyle::Windows && !SameText(Prefix(path, 3), Prefix(folder, 3), style))
        return path;
    std::u16string rest = path;
    for (size_t n; (n = rest.find(Separator(style))) != std::u16string::npos;) {
        if (!SameText(Prefix(rest, n + 1), Prefix(folder, n + 1), style))
            break;
        rest.erase(0, n + 1);
        folder.erase(0, n + 1);
    }
    std::u16string ups;
    for (char16_t c : folder)
        if (c == Separator(style))
            ups += std::u16string(u"..") + Separator(style);
    return ups + rest;
}

bool FileExists(const std::u16string& path) {
    return !FindFile(path).empty();
}

std::u16string FindFile(const std::u16string& path) {
    if (path.empty())
        return {};
    if (path.find(u'/') != std::u16string::npos)
        return IsFile(ToNative(path)) ? path : std::u16string();
    for (const std::u16string& folder : SearchFolders())
        if (IsFile(ToNative(folder + path)))
            return folder + path;
    return {};
}

std::u16string TempFolder() {
    const char* folder = std::getenv("TMPDIR");
    return WithTrailingBackslash(folder && *folder ? FromNative(folder) : u"/tmp");
}

std::u16string MakeTempFileName() {
    const std::u16string folder = TempFolder();
    std::string pattern = ToNative(folder + u"hccXXXXXX.tmp");
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    ::close(fd);
    return FromNative(pattern);
}

std::u16string PreviewFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime && *runtime ? ToNative(WithTrailingBackslash(FromNative(runtime))) + "ventlecraft"
                            : ToNative(TempFolder()) + "ventlecraft-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made it first, in a shared folder such as /tmp.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return FromNative(folder + "/");
}

std::u16string MakePreviewFile() {
    const std::u16string folder = PreviewFolder();
    if (folder.empty())
        return {};
    std::string pattern = ToNative(folder + u"hccXXXXXX.htm");
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    ::close(fd);
    return FromNative(pattern);
}

std::u16string SplitFirstLine(const std::u16string& text, std::u16string& rest) {
    const size_t end = text.find(u"\r\n");
    if (end == std::u16string::npos) {
        std::u16string whole = text;
        rest.clear();
        return whole;
    }
    std::u16string first = text.substr(0, end);
    rest = text.substr(end + 2);
    return first;
}

// A byte of a name that is not UTF-8 is kept as the lone surrogate U+DC00 +
// the byte, which no UTF-8 decodes to, so the name goes back to the system
// as it came.
namespace {

constexpr char16_t EscapedByte = 0xDC00;

bool IsEscapedByte(char16_t c) {
    return c >= EscapedByte + 0x80 && c <= EscapedByte + 0xFF;
}

} // namespace

std::string ToNative(const std::u16string& path) {
    std::string bytes;
    std::u16string_view rest = path;
    for (size_t lone; (lone = Utf::AppendUtf8(rest, bytes)) != std::u16string_view::npos;) {
        const char16_t c = rest[lone];
        bytes += IsEscapedByte(c) ? std::string(1, static_cast<char>(c - EscapedByte))
                                  : std::string("\xEF\xBF\xBD");
        rest.remove_prefix(lone + 1);
    }
    return bytes;
}

std::u16string FromNative(const std::string& path) {
    std::u16string text;
    std::string_view rest = path;
    for (size_t bad; (bad = Utf::AppendFromUtf8(rest, text)) != std::string_view::npos;) {
        text += static_cast<char16_t>(EscapedByte + static_cast<unsigned char>(rest[bad]));
        rest.remove_prefix(bad + 1);
    }
    return text;
}

} // namespace mPath
