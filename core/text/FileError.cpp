#include "core/text/FileError.h"

#include "core/text/mPath.h"

#include <cstring>

FileError::FileError(std::u16string path, std::string description)
    : std::runtime_error(mPath::ToNative(path) + ": " + description), path_(std::move(path)),
      description_(std::move(description)) {}

FileError FileError::FromErrno(const std::u16string& path, int error) {
    return FileError(path, std::strerror(error));
}
