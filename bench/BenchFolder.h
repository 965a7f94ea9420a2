#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

// The bench's own folder for its files, made where temporary files go at its
// first use and removed with everything in it when the bench ends.
inline const std::filesystem::path& BenchFolder() {
    static const struct Made {
        Made() {
            std::string pattern = std::filesystem::temp_directory_path() / "ventle-bench-XXXXXX";
            path = ::mkdtemp(pattern.data());
        }
        ~Made() { std::filesystem::remove_all(path); }
        std::filesystem::path path;
    } folder;
    return folder.path;
}

// Writes a file of piece repeated until it holds at least bytes bytes.
inline void WriteRepeated(const std::filesystem::path& file, const std::string& piece,
                          std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += piece.size())
        out << piece;
}
