#include "core/batch/SiteFiles.h"

#include "core/text/AtomicFile.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/TreeFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace SiteFiles {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string_view NameOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == relative.npos ? relative : relative.substr(slash + 1);
}

bool Matches(const std::vector<std::string>& patterns, const std::string& relative) {
    const std::string name(NameOf(relative));
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        const bool byPath = pattern.find('/') != pattern.npos;
        return ::fnmatch(pattern.c_str(), byPath ? relative.c_str() : name.c_str(),
                         byPath ? FNM_PATHNAME : 0) == 0;
    });
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

class Walker {
public:
    Walker(const std::string& root, const Selection& selection, const std::string& skip)
        : root_(root), selection_(selection) {
        struct stat info {};
        if (!skip.empty() && ::stat(skip.c_str(), &info) == 0)
            skip_ = {info.st_dev, info.st_ino};
    }

    Walked Run() {
        struct stat info {};
        if (::stat(root_.c_str(), &info) == 0)
            open_.push_back({info.st_dev, info.st_ino});
        Folder("");
        std::sort(walked_.files.begin(), walked_.files.end(),
                  [](const File& a, const File& b) { return a.relative < b.relative; });
        return std::move(walked_);
    }

private:
    using Identity = std::pair<dev_t, ino_t>;

    void Folder(const std::string& relative) {
        const std::string path = Joined(root_, relative);
        DIR* dir = ::opendir(path.c_str());
        if (!dir) {
            walked_.errors.push_back(path + ": " + std::strerror(errno));
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names)
            if (!IsStray(name, names))
                Entry(relative, name);
    }

    // A temporary file of the writer beside one of its folder's files.
    static bool IsStray(const std::string& name, const std::vector<std::string>& names) {
        if (name.size() < 8 || name[0] != '.')
            return false;
        return std::any_of(names.begin(), names.end(), [&](const std::string& other) {
            return other != name && AtomicFile::IsTemporaryOf(name, other);
        });
    }

    void Entry(const std::string& folder, const std::string& name) {
        const std::string relative = Joined(folder, name);
        const std::string path = Joined(root_, relative);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            walked_.errors.push_back(path + ": " + std::strerror(errno));
            return;
        }
        const bool link = S_ISLNK(info.st_mode);
        if (link && selection_.followLinks && ::stat(path.c_str(), &info) != 0) {
            walked_.errors.push_back(path + ": " + std::strerror(errno));
            return;
        }
        if (Matches(selection_.exclude, relative))
            return;
        if (S_ISDIR(info.st_mode)) {
            if ((name[0] == '.' && !selection_.hidden) ||
                Identity{info.st_dev, info.st_ino} == skip_)
                return;
            // A link back up the tree would be entered for ever.
            const Identity identity{info.st_dev, info.st_ino};
            if (std::find(open_.begin(), open_.end(), identity) != open_.end())
                return;
            open_.push_back(identity);
            Folder(relative);
            open_.pop_back();
            return;
        }
        if (link && !selection_.followLinks) {
            struct stat target {};
            // Links to folders are passed over; links to files are mirrored.
            if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
                ++walked_.folderLinks;
                return;
            }
            walked_.files.push_back({relative, false, true, 0});
            return;
        }
        if (!S_ISREG(info.st_mode))
            return;
        const bool page = IsPage(relative, selection_);
        walked_.files.push_back({relative, page, false, static_cast<std::uintmax_t>(info.st_size)});
    }

    std::string root_;
    const Selection& selection_;
    Identity skip_{};
    // The folders from the root to the one being read.
    std::vector<Identity> open_;
    Walked walked_;
};

} // namespace

Walked Walk(const std::string& folder, const Selection& selection, const std::string& skip) {
    return Walker(folder, selection, skip).Run();
}

bool IsPage(const std::string& relative, const Selection& selection) {
    return IsPageName(relative.substr(relative.rfind('/') + 1)) ||
           Matches(selection.include, relative);
}

bool IsPageName(std::string_view name) {
    const std::string lower = Lower(name);
    return lower.ends_with(".html") || lower.ends_with(".htm") || lower.ends_with(".xhtml");
}

std::size_t RemoveStrayTemporaries(const std::string& root, const std::vector<File>& files,
                                   const timespec& since) {
    std::map<std::string, std::set<std::string>> byFolder;
    for (const File& file : files) {
        const std::size_t slash = file.relative.rfind('/');
        const std::string folder =
            slash == file.relative.npos ? "" : file.relative.substr(0, slash);
        byFolder[folder].insert(std::string(NameOf(file.relative)));
    }
    std::size_t removed = 0;
    for (const auto& [folder, names] : byFolder) {
        try {
            std::string name;
            const FileDescriptor fd(
                TreeFiles::OpenFolderOf(Joined(Joined(root, folder), "."), name));
            removed += AtomicFile::RemoveStale(fd.Get(), names, since);
        } catch (const FileError&) {
            // The run reports the folder when it comes to its files.
        }
    }
    return removed;
}

} // namespace SiteFiles
