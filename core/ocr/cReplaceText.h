#pragma once

#include <string>

// Replace-all: left to right, non-overlapping, case-sensitive.
class cReplaceText {
public:
    // OrgText with every occurrence of String1 replaced by String2; an empty
    // String1 returns OrgText unchanged. Inserted text is never searched again.
    std::u16string ReplaceText(const std::u16string& OrgText, const std::u16string& String1,
                               const std::u16string& String2);
};
