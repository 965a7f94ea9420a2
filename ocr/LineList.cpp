#include "ocr/LineList.h"

#include "core/text/TextFile.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <sys/stat.h>

std::vector<std::u16string> LineListItems(std::u16string_view list) {
    std::vector<std::u16string> items;
    std::size_t start = 0;
    for (std::size_t end = list.find(u"\r\n"); end != list.npos; end = list.find(u"\r\n", start)) {
        items.emplace_back(list.substr(start, end - start));
        start = end + 2;
    }
    if (start < list.size())
        items.emplace_back(list.substr(start));
    return items;
}

std::u16string ReadLineList(const std::u16string& path) {
    struct stat info {};
    if (::stat(mPath::ToNative(path).c_str(), &info) != 0 && errno == ENOENT)
        return {};
    const std::u16string text = ReadTextFile(path);
    return text.empty() ? text : text + u"\r\n";
}
