#pragma once

#include "ocr/cOCREngine.h"

#include <memory>
#include <string>

// File steps shared by the batch processors.
namespace BatchFiles {

struct Paths {
    std::u16string Source;
    std::u16string Destination;
};

// The source made absolute against the current folder, the destination
// against the source's folder.
Paths Resolve(const std::u16string& source, const std::u16string& destination);

// Replaces the destination by a byte-for-byte copy of the source, atomically;
// nothing is done when both are the same path. Throws FileError.
void CopyOver(const Paths& paths);

// Throws FileError when the file named on the command line cannot be read.
void RequireReadable(const std::u16string& path);

// The look-alike engine of a run, on the dictionary ("-C") and the custom
// strings file ("-T") of the command line where they are given. Throws
// FileError when a given file cannot be read.
std::unique_ptr<cOCREngine> OcrEngine(const std::u16string& dictionaryFile,
                                      const std::u16string& customStringsFile);

// The lines of a custom strings file, each followed by CR LF. Throws FileError.
std::u16string ReadLineList(const std::u16string& path);

} // namespace BatchFiles
