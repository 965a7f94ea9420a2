#pragma once

#include <string>

// Finds mail addresses: a run of address characters, "@", and another run.
class cSearchMA {
public:
    // Appends every address of strText to ResultBuffer, each followed by CR LF,
    // in text order with duplicates kept. ResultBuffer is never cleared.
    void SearchMailAddress(const std::u16string& strText, std::u16string& ResultBuffer);
    // The same list, returned.
    std::u16string SearchMailAddress(const std::u16string& strText);

private:
    static bool IsAddressChar(char16_t c);
};
