#pragma once

#include <stdexcept>
#include <string>

// A failure of a file operation: which file, and what the system (or the
// decoder) said about it. what() is "<path>: <description>", the form the
// command line prints after "Ventle: ", the path in the bytes the system knows it by.
class FileError : public std::runtime_error {
public:
    FileError(std::u16string path, std::string description);

    // The description of errno for the file (strerror).
    static FileError FromErrno(const std::u16string& path, int error);

    const std::u16string& Path() const { return path_; }
    const std::string& Description() const { return description_; }

private:
    std::u16string path_;
    std::string description_;
};
