#pragma once

#include "core/batch/BatchOptions.h"
#include "core/batch/SiteFiles.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// A batch switch run over a whole folder: every page under the source folder
// goes through the switch's processor into the same place under the
// destination folder (which may be the source itself), the other files are
// copied when the destination is another folder, and the pages are shared
// out among worker processes, one per core unless told otherwise.
//
// Durability: the workers write every new file as a temporary file beside
// the one it replaces, without flushing it; once all are written, one
// syncfs per file system puts them on disk, then each is renamed over its
// file, and a last syncfs makes the renames last. A machine that stops
// leaves every file old or new; the temporary files it leaves are removed
// by the next run over the same folders.
//
// Safety: one run at a time writes to a destination (a lock on its folder);
// it removes only temporary files of this program's own name that are older
// than the run, this user's and held by no writer. A page or a file to be
// replaced that changes while the run works is left as it now is. Without
// following links, every file is reached through the folders from the
// tree's root, none of them a link: a link in the source or the destination,
// even one put in place during the run, is never written through.
//
// Why the workers are processes, not threads: a page's run still reads state
// that is the process's own (the settings object the look-alike defence asks
// what it works on, the configured code page, the draws of the random
// generator, what iconv keeps), which threads would share; and a page that
// crashes its worker or the memory of the machine ends that worker only,
// whose pages the run reports as failed while the others go on. The workers
// are forked once and share out the pages through one counter, so a process
// costs the run no more than a thread would.
namespace FolderRun {

enum class Processor { EncodeAddresses, EncodePage, RemoveMailto };

struct Options {
    Processor processor = Processor::EncodeAddresses;
    // What the processor is told for every page.
    BatchOptions batch;
    SiteFiles::Selection selection;
    // Worker processes; 0: one per core this process may run on.
    unsigned jobs = 0;
    // Whether a run waits for another one on the same destination to end.
    bool wait = true;
};

// Another run holds the destination, and the run was not to wait.
struct Busy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Summary {
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t failed = 0;
    // Plain addresses the run took out of the pages.
    std::size_t addresses = 0;
    // Symbolic links in the source the run did not follow: left as they are
    // in place, made again as links in another folder, or passed over.
    std::size_t links = 0;
};

// Runs the processor over the folder. Each failure is written to stderr as
// "Ventle: <path>: <reason>" and the run goes on with the other files;
// progress in files and bytes shows on a terminal. Native paths, both
// already absolute.
Summary Run(const std::string& source, const std::string& destination, const Options& options);

// "Ventle: N files: C changed, U unchanged, F failed; A addresses encoded",
// and "; L links not followed" when there were such links.
std::string SummaryLine(const Summary& summary);

// The cores this process may run on.
unsigned AvailableCores();

} // namespace FolderRun
