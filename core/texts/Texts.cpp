#include "core/texts/Texts.h"

#include "core/texts/TextTable.h"

#include <unordered_map>

namespace {

bool isJapanese = false;

const std::unordered_map<int, std::u16string>& Table() {
    static const std::unordered_map<int, std::u16string> table =
        TextTable::Parse(TextTable::Data());
    return table;
}

std::u16string Lookup(int id) {
    const auto& table = Table();
    const auto text = table.find(id);
    return text == table.end() ? std::u16string() : text->second;
}

} // namespace

std::u16string GetText(int id) {
    return GetTextIn(id, isJapanese);
}

std::u16string GetTextIn(int id, bool japanese) {
    if (!japanese) {
        std::u16string english = Lookup(id + TextTable::EnglishOffset);
        if (!english.empty())
            return english;
    }
    return Lookup(id);
}

std::u16string GetJapaneseText(int id) {
    return Lookup(id);
}

bool IsJapanese() {
    return isJapanese;
}

void SetIsJapanese(bool japanese) {
    isJapanese = japanese;
}
