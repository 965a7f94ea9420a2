#pragma once

#include <string>
#include <vector>

// The preview pages a window wrote for the browser. A browser may hand a page
// to a running instance and return at once, still reading it, so the pages
// stay until the window deletes them or goes.
class PreviewPages {
public:
    PreviewPages() = default;
    ~PreviewPages() { DeleteAll(); }
    PreviewPages(const PreviewPages&) = delete;
    PreviewPages& operator=(const PreviewPages&) = delete;

    // Writes the page around a converted text into a file made in a folder no
    // other user can enter, so no one can have put a link in its place. Its
    // path, or empty when no file could be made; a page that could not be
    // written throws FileError, and its file is deleted with the others.
    std::u16string Write(const std::u16string& converted);
    void DeleteAll();
    const std::vector<std::u16string>& Files() const { return files_; }

private:
    std::vector<std::u16string> files_;
};
