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

    // AddressPlaces on UTF-16 units or on UTF-8 bytes alike, the "@" that
    // count found by findAt(from): where the next one at or after from
    // stands, npos when none. One it passes over reads as no address
    // character. The characters of an address are ASCII, no byte of another
    // character is one.
    template <typename Char, typename FindAt>
    static std::vector<Place> PlacesOf(std::basic_string_view<Char> text, FindAt findAt) {
        std::vector<Place> places;
        // The search goes on right behind the last domain, so characters taken
        // into a domain never serve as a local part.
        std::size_t restStart = 0;
        const auto takes = [](Char c) { return IsAddressChar(static_cast<char16_t>(c)); };
        for (std::size_t at = findAt(0); at != text.npos; at = findAt(restStart)) {
            std::size_t localStart = at;
            while (localStart > restStart && takes(text[localStart - 1]))
                --localStart;
            std::size_t domainEnd = at + 1;
            while (domainEnd < text.size() && takes(text[domainEnd]))
                ++domainEnd;
            if (localStart < at && domainEnd > at + 1)
                places.push_back({localStart, domainEnd});
            restStart = domainEnd;
        }
        return places;
    }
};
