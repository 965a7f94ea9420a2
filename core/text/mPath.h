#pragma once

#include <string>

// Folder and path arithmetic, written once over a path style: Windows paths
// ("\" separates, "C:\" is a root) and POSIX paths ("/" separates and is the
// root). The program uses the native style.
namespace mPath {

enum class PathStyle { Windows, Posix };
inline constexpr PathStyle Native = PathStyle::Posix;

// The program's folder and the current folder, each with a trailing separator.
std::u16string AppFolder();
std::u16string CurrentFolder();

std::u16string WithTrailingBackslash(const std::u16string& path, PathStyle style = Native);
// Drops a trailing separator unless the path is a root ("C:\", "/").
std::u16string WithoutTrailingBackslash(const std::u16string& path, PathStyle style = Native);
// Up to and including the last separator; empty when there is none.
std::u16string FolderOf(const std::u16string& path, PathStyle style = Native);
// The path made absolute against the base folder, leading "..\" going up.
std::u16string ResolvePath(const std::u16string& path, const std::u16string& base,
                           PathStyle style = Native);
// The path relative to the base folder; unchanged when it is on another drive.
std::u16string MakeRelativePath(const std::u16string& path, const std::u16string& base,
                                PathStyle style = Native);

// A path with a "/" is tested directly (a relative one against the current
// folder); a bare name is looked for in AppFolder, the current folder, then
// $PATH. Only files count, not folders.
bool FileExists(const std::u16string& path);
// The same search, giving the path where the file was found; empty when it was not.
std::u16string FindFile(const std::u16string& path);

// $TMPDIR or /tmp, with a trailing "/".
std::u16string TempFolder();
// Creates a new, empty, uniquely named file "hcc….tmp" in TempFolder and
// returns its path; empty when none could be made. The caller deletes it.
std::u16string MakeTempFileName();

// A folder only this user can enter, for the pages the program shows in a
// browser: "ventlecraft" under $XDG_RUNTIME_DIR when that is set, else
// "ventlecraft-<user id>" in TempFolder. Made when missing; a folder of that
// name that is a link, another user's or open to others is not used. With a
// trailing "/"; empty when there is no such folder.
std::u16string PreviewFolder();
// Creates a new, empty, uniquely named file "hcc….htm" in PreviewFolder,
// exclusively and without following a link, and returns its path; empty when
// none could be made. The caller deletes it.
std::u16string MakePreviewFile();

// The text before the first CR LF; rest receives the text after it. Without a
// CR LF the whole text is returned and rest is empty. text and rest may be the
// same string.
std::u16string SplitFirstLine(const std::u16string& text, std::u16string& rest);

// The bytes to hand to the system for a path (UTF-8), and back. A name that is
// not valid UTF-8 survives the round trip byte for byte.
std::string ToNative(const std::u16string& path);
std::u16string FromNative(const std::string& path);

} // namespace mPath
