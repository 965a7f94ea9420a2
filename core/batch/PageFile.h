#pragma once

#include "core/batch/BatchOptions.h"
#include "core/batch/Progress.h"

#include <cstddef>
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
                    const BatchOptions& options, const ProgressCallback& progress = {});

// The addresses that the written destination of EncodePageFile (paths as
// there) still shows in plain characters, each once, in page order: those
// standing where encoding cannot reach. Throws FileError.
std::vector<std::u16string> AddressesLeftPlain(const std::u16string& source,
                                               const std::u16string& destination);

// The plain addresses of a page file: how many, and (when asked) whether any
// stands where encoding reaches it. Throws FileError.
struct PlainAddresses {
    std::size_t count = 0;
    bool reachable = false;
};
PlainAddresses PlainAddressesOf(const std::u16string& path, bool askReachable);
// The same asked for one page on its own, whose count nobody reads: a page of
// more than a few megabytes with a raw "@" is taken to hold a reachable
// address rather than held whole for the question.
PlainAddresses ReachableAddressesOfPage(const std::u16string& path);

// Whether the whole-page encoding leaves a page as it stands: no plain address
// of it stands where encoding reaches (addresses asked with askReachable) and
// no custom strings are to be protected. Every run draws anew, so only this
// makes a run over its own output change nothing.
bool LeftAsItIsByPageEncoding(const PlainAddresses& addresses,
                              const std::u16string& customStringsFile);
