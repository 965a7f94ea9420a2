#include "core/ocr/LineList.h"

#include "core/text/TextFile.h"
#include "core/text/mPath.h"

#include <cerrno>
#include <sys/stat.h>
#include <unordered_set>

std::vector<std::u16string_view> LineListViews(std::u16string_view list) {
    std::vector<std::u16string_view> items;
    std::size_t start = 0;
    for (std::size_t end = list.find(u"\r\n"); end != list.npos; end = list.find(u"\r\n", start)) {
        items.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    if (start < list.size())
        items.push_back(list.substr(start));
    return items;
}

std::vector<std::u16string> LineListItems(std::u16string_view list) {
    const std::vector<std::u16string_view> views = LineListViews(list);
    return {views.begin(), views.end()};
}

std::vector<std::u16string> DistinctLineListItems(std::u16string_view list) {
    std::vector<std::u16string> items;
    std::unordered_set<std::u16string_view> seen;
    for (const std::u16string_view item : LineListViews(list))
        if (seen.insert(item).second)
            items.emplace_back(item);
    return items;
}

std::u16string ReadLineList(const std::u16string& path) {
    struct stat info {};
    if (::stat(mPath::ToNative(path).c_str(), &info) != 0 && errno == ENOENT)
        return {};
    const std::u16string text = ReadTextFile(path);
    return text.empty() ? text : text + u"\r\n";
}
