#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Finds mail addresses: a run of address characters, "@", and another run.
class cSearchMA {
public:
    // Appends every address of strText to ResultBuffer, each followed by CR LF,
    // in text order with duplicates kept. ResultBuffer is never cleared.
    void SearchMailAddress(const std::u16string& strText, std::u16string& ResultBuffer);
    // The same list, returned.
    std::u16string SearchMailAddress(const std::u16string& strText);

    // Where each address of the list stands in text: its start and its end.
    struct Place {
        std::size_t start;
        std::size_t end;
    };
    static std::vector<Place> AddressPlaces(std::u16string_view text);
    // The same on the UTF-8 bytes of a text, in byte offsets.
    static std::vector<Place> AddressPlaces(std::string_view bytes);

    // The characters of the runs around "@".
    static bool IsAddressChar(char16_t c);
};
