#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The files of a folder run and of the check mode: every page under a folder
// (".html", ".htm", ".xhtml" in any letter case), changed by include and
// exclude patterns, and the other files beside them. Paths are native.
namespace SiteFiles {

struct Selection {
    // Shell patterns: one without a "/" is matched against a file's name,
    // one with a "/" against its path below the folder. Included files are
    // taken as pages whatever their name; excluded files and folders are
    // left out, which wins over include.
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    // Folders whose name starts with "." are entered.
    bool hidden = false;
    // Symbolic links are followed: into folders, and to files as the files.
    bool followLinks = false;
};

struct File {
    std::string relative; // below the folder, "/" between the names
    bool page = false;
    // A symbolic link that is not followed: copied as a link.
    bool link = false;
    std::uintmax_t size = 0;
};

struct Walked {
    std::vector<File> files;
    // "path: reason" of each folder or file that could not be read.
    std::vector<std::string> errors;
    // Links to folders passed over, not followed.
    std::size_t folderLinks = 0;
};

// Every file under the folder in path order, pages and the others; the
// subtree at skip (a destination inside the source) is left out. Stray
// temporary files of the atomic writer are not files of the site.
Walked Walk(const std::string& folder, const Selection& selection, const std::string& skip = "");

bool IsPageName(std::string_view name);
// Whether the file at this path below the folder is a page of the selection
// (a link not followed is still named as one).
bool IsPage(const std::string& relative, const Selection& selection);

// Removes from each folder the temporary files of the named files that
// runs ended before their time left, last changed before since (folder and
// file names as Walk gives them; see AtomicFile::RemoveStale). Returns how
// many were removed.
std::size_t RemoveStrayTemporaries(const std::string& root, const std::vector<File>& files,
                                   const timespec& since);

} // namespace SiteFiles
