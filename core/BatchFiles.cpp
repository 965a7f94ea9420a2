#include "core/BatchFiles.h"

#include "core/FileError.h"
#include "core/TextFile.h"
#include "core/mPath.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace BatchFiles {

namespace {

// A folder opens like a file but cannot be read as one.
std::ifstream OpenForReading(const std::u16string& path) {
    const std::string native = mPath::ToNative(path);
    struct stat info {};
    if (::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        throw FileError::FromErrno(path, EISDIR);
    std::ifstream in(native, std::ios::binary);
    if (!in)
        throw FileError::FromErrno(path, errno);
    return in;
}

std::string ReadBytes(const std::u16string& path) {
    std::ifstream in = OpenForReading(path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw FileError::FromErrno(path, errno);
    return bytes;
}

} // namespace

Paths Resolve(const std::u16string& source, const std::u16string& destination) {
    Paths paths;
    paths.Source = mPath::ResolvePath(source, mPath::CurrentFolder());
    paths.Destination = mPath::ResolvePath(destination, mPath::FolderOf(paths.Source));
    return paths;
}

void CopyOver(const Paths& paths) {
    if (paths.Source == paths.Destination)
        return;
    ReplaceFileContents(paths.Destination, ReadBytes(paths.Source));
}

void RequireReadable(const std::u16string& path) {
    OpenForReading(path);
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
    const std::u16string text = ReadTextFile(path);
    return text.empty() ? text : text + u"\r\n";
}

} // namespace BatchFiles
