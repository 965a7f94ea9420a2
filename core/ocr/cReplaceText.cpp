#include "core/ocr/cReplaceText.h"

std::u16string cReplaceText::ReplaceText(const std::u16string& OrgText,
                                         const std::u16string& String1,
                                         const std::u16string& String2) {
    if (String1.empty())
        return OrgText;
    std::u16string out;
    out.reserve(OrgText.size());
    std::size_t tail = 0;
    for (std::size_t hit = OrgText.find(String1); hit != std::u16string::npos;
         hit = OrgText.find(String1, tail)) {
        out.append(OrgText, tail, hit - tail);
        out.append(String2);
        tail = hit + String1.size();
    }
    out.append(OrgText, tail);
    return out;
}
