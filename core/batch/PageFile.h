#pragma once

#include "core/batch/Progress.h"

#include <string>
#include <vector>

// Encodes a whole HTML page: the text outside the markup and the href targets
// become a random mix of characters and references, the markup stays readable.
// With the look-alike defence on, the page's addresses and the strings of the
// custom strings file get look-alikes first. Does nothing when the source or
// the destination is empty. Paths resolve as for EncodeMailAddressesInFile.
// Throws FileError; the destination is then left as it was. progress is told
// the characters of the page encoded so far.
void EncodePageFile(const std::u16string& source, const std::u16string& destination,
                    bool ocrDefence, const std::u16string& dictionaryFile,
                    const std::u16string& customStringsFile, const ProgressCallback& progress = {});

// The addresses that the written destination of EncodePageFile (paths as
// there) still shows in plain characters, each once, in page order: those
// standing where encoding cannot reach. Throws FileError.
std::vector<std::u16string> AddressesLeftPlain(const std::u16string& source,
                                               const std::u16string& destination);
