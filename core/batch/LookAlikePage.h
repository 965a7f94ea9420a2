#pragma once

#include "core/batch/BatchFiles.h"
#include "core/batch/BatchOptions.h"
#include "core/batch/Progress.h"

#include <cstddef>

// The whole-page encoding with the look-alike defence ("/OFE") of one page:
// the link targets are encoded, the page's addresses and the custom strings
// take their look-alikes where a person reads them, and the rest of the
// page is encoded around the links. The page is read three times and never
// held whole: once for the seed of its draws and its addresses, once to see
// which look-alikes the step draws, once to write; the step works on a
// window of about window UTF-16 units at a time, cut where the reading of
// the page leaves nothing open (HtmlPlaces::LastCut), and each part goes to
// the file as it is made. progress is told the bytes of the page read, over
// the three readings. Throws FileError; the destination is then left as it
// was.
void EncodeLookAlikePage(const BatchFiles::Paths& paths, const BatchOptions& options,
                         const ProgressCallback& progress, std::size_t window = 1 << 19);
