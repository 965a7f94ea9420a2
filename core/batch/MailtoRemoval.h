#pragma once

#include "core/batch/BatchOptions.h"
#include "core/batch/PageWindows.h"
#include "core/batch/Progress.h"

#include <optional>
#include <string>

// Takes the mail links out of an HTML page: each link element whose opening
// tag holds a mailto target loses its tags and keeps its link text, inside a
// span that keeps the link's other attributes. With the look-alike defence on,
// the link texts get look-alikes. The mailto targets that stay (a link
// element's, a form's action) have their addresses encoded as by
// EncodeMailAddressesInFile. Paths resolve as for
// EncodeMailAddressesInFile. Throws FileError (a missing source included); the
// destination is then left as it was. progress is told the characters scanned.
// A page whose mail targets all go with its links is read a window at a
// time and never whole in memory.
void RemoveMailtoLinksInFile(const std::u16string& source, const std::u16string& destination,
                             const BatchOptions& options, const ProgressCallback& progress = {});
// The same with windows of the sizes given, or none to read the page whole:
// the result is the same.
void RemoveMailtoLinksReading(const std::u16string& source, const std::u16string& destination,
                              const BatchOptions& options, const ProgressCallback& progress,
                              const std::optional<WindowSizes>& windows);

// The page with its mail links taken out; ocrStep (when set) protects each
// link text.
std::u16string
RemoveMailtoLinks(const std::u16string& page,
                  const std::function<std::u16string(const std::u16string&)>& ocrStep,
                  const ProgressCallback& progress = {});
