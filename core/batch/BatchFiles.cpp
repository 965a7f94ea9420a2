#include "core/batch/BatchFiles.h"

#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/mPath.h"
#include "ocr/LineList.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace BatchFiles {

Paths Resolve(const std::u16string& source, const std::u16string& destination) {
    Paths paths;
    paths.Source = mPath::ResolvePath(source, mPath::CurrentFolder());
    paths.Destination = mPath::ResolvePath(destination, mPath::FolderOf(paths.Source));
    return paths;
}

void CopyOver(const Paths& paths) {
    if (paths.Source == paths.Destination)
        return;
    ReplaceFileContents(paths.Destination, ReadFileBytes(paths.Source));
}

void RequireReadable(const std::u16string& path) {
    const std::string native = mPath::ToNative(path);
    // A folder opens like a file but cannot be read as one.
    struct stat info {};
    if (::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        throw FileError::FromErrno(path, EISDIR);
    if (!std::ifstream(native, std::ios::binary))
        throw FileError::FromErrno(path, errno);
}

std::unique_ptr<cOCREngine> OcrEngine(const std::u16string& dictionaryFile,
                                      const std::u16string& customStringsFile) {
    auto engine = std::make_unique<cOCREngine>();
    if (!dictionaryFile.empty()) {
        RequireReadable(dictionaryFile);
        engine->CustomCharDic(dictionaryFile);
    }
    if (!customStringsFile.empty()) {
        RequireReadable(customStringsFile);
        engine->CustomStrFileName(customStringsFile);
    }
    return engine;
}

std::u16string ReadLineList(const std::u16string& path) {
    RequireReadable(path);
    return ::ReadLineList(path);
}

std::size_t ResultLimit(const Paths& paths) {
    constexpr std::size_t Floor = 1 << 20;
    struct stat info {};
    if (::stat(mPath::ToNative(paths.Source).c_str(), &info) != 0)
        return Floor;
    return std::max(Floor, static_cast<std::size_t>(info.st_size) * 64);
}

} // namespace BatchFiles
