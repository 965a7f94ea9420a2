#include "core/text/TreeFiles.h"

#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeFiles {
namespace {

struct Root {
    std::string path;
    int fd;
};

std::vector<Root>& Roots() {
    static std::vector<Root> roots;
    return roots;
}

// The deepest confined root above the path.
const Root* RootOf(const std::string& path) {
    const Root* found = nullptr;
    for (const Root& root : Roots())
        if (path.size() > root.path.size() + 1 && path.starts_with(root.path) &&
            path[root.path.size()] == '/' && (!found || root.path.size() > found->path.size()))
            found = &root;
    return found;
}

[[noreturn]] void Fail(const std::string& path, int error) {
    throw FileError::FromErrno(mPath::FromNative(path), error);
}

// Why a name in a folder could not be opened: a link is told as such.
[[noreturn]] void FailAt(int folder, const std::string& name, const std::string& path, int error) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        throw FileError(mPath::FromNative(path), LinkLeft);
    Fail(path, error);
}

// One step down from a folder to the folder of that name, not through a
// link; the folder's descriptor is closed either way.
int Descend(int folder, const std::string& part, const std::string& path, bool make) {
    const FileDescriptor parent(folder);
    if (part == "..")
        Fail(path, EACCES);
    if (make && ::mkdirat(folder, part.c_str(), 0777) != 0 && errno != EEXIST)
        Fail(path, errno);
    const int next =
        ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0)
        FailAt(folder, part, path, errno);
    return next;
}

// Walks from the root to the folder holding path, making the folders that
// are missing when asked.
int WalkToFolder(const Root& root, const std::string& path, std::string& name, bool make) {
    int folder = ::fcntl(root.fd, F_DUPFD_CLOEXEC, 0);
    if (folder < 0)
        Fail(root.path, errno);
    std::size_t at = root.path.size() + 1;
    for (std::size_t slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1)
        if (slash > at && path.compare(at, slash - at, ".") != 0)
            folder = Descend(folder, path.substr(at, slash - at), path.substr(0, slash), make);
    name = path.substr(at);
    return folder;
}

} // namespace

bool State::operator==(const State& other) const {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return exists == other.exists &&
           (!exists || (device == other.device && inode == other.inode && size == other.size &&
                        same(modified, other.modified) && same(changed, other.changed)));
}

void Confine(const std::vector<std::string>& roots) {
    for (const Root& root : Roots())
        ::close(root.fd);
    Roots().clear();
    for (const std::string& path : roots) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            Fail(path, errno);
        Roots().push_back({path, fd});
    }
}

bool Confined(const std::string& path) {
    return RootOf(path) != nullptr;
}

int OpenFolderOf(const std::string& path, std::string& name) {
    if (const Root* root = RootOf(path))
        return WalkToFolder(*root, path, name, false);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail(path, errno);
    return fd;
}

void MakeFolders(const std::string& path) {
    if (const Root* root = RootOf(path)) {
        std::string name;
        ::close(WalkToFolder(*root, path + "/", name, true));
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        Fail(path, error.value());
}

int OpenRegular(const std::string& path) {
    std::string name;
    const FileDescriptor folder(OpenFolderOf(path, name));
    // Without waiting for a writer, should the file be a FIFO.
    FileDescriptor file(::openat(folder.Get(), name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        FailAt(folder.Get(), name, path, errno);
    struct stat info {
    }, folderInfo{};
    if (::fstat(file.Get(), &info) != 0 || ::fstat(folder.Get(), &folderInfo) != 0)
        Fail(path, errno);
    if (S_ISDIR(info.st_mode))
        Fail(path, EISDIR);
    if (!S_ISREG(info.st_mode) || info.st_dev != folderInfo.st_dev)
        throw FileError(mPath::FromNative(path), "not a regular file");
    return file.Release();
}

State StateOf(int folder, const std::string& name, bool followLinks) {
    struct stat info {};
    State state;
    if (::fstatat(folder, name.c_str(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return state;
    state.exists = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    state.changed = info.st_ctim;
    return state;
}

State StateOf(const std::string& path) {
    std::string name;
    const FileDescriptor folder(OpenFolderOf(path, name));
    return StateOf(folder.Get(), name, !Confined(path));
}

} // namespace TreeFiles
