#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

// The files of the folder trees a run works on, reached through directory
// descriptors: each folder from a tree's root down is opened without
// following a symbolic link, so that a link put in the place of a file or a
// folder while the run works never leads it out of its tree. Paths are
// native and absolute.
namespace TreeFiles {

// What a file of a tree that is a symbolic link is told.
inline constexpr const char* LinkLeft = "a symbolic link, left as it is";

// From now on, in this process, the paths under these folders (without a
// trailing "/") are reached as above; an empty list ends it. The roots
// themselves are taken as they are.
void Confine(const std::vector<std::string>& roots);

// Whether the path lies below a confined root.
bool Confined(const std::string& path);

// Opens the folder that holds the file at path and gives the file's name in
// it: through the tree when the path is confined, by the folder's path
// otherwise. The caller closes the descriptor. Throws FileError.
int OpenFolderOf(const std::string& path, std::string& name);

// Makes the folder and those above it that are missing, through the tree
// when it is confined. Throws FileError.
void MakeFolders(const std::string& path);

// Opens a confined file for reading: it must be a regular file, not a link,
// on its folder's device. Throws FileError.
int OpenRegular(const std::string& path);

// What tells a file apart and shows whether it was written to or replaced.
struct State {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const State& other) const;
};

// The state of the file at path now, of a link itself when the path is
// confined. Throws FileError when its folder cannot be opened.
State StateOf(const std::string& path);
State StateOf(int folder, const std::string& name, bool followLinks);

} // namespace TreeFiles
