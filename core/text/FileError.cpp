#include "core/text/FileError.h"

#include "core/text/Utf.h"

#include <cstring>

FileError::FileError(std::u16string path, std::string description)
    : std::runtime_error(Utf::ToUtf8(path) + ": " + description), path_(std::move(path)),
      description_(std::move(description)) {}

FileError FileError::FromErrno(const std::u16string& path, int error) {
    return FileError(path, std::strerror(error));
}
