#include "core/ocr/cSearchMA.h"

#include "core/text/UnitSearch.h"

#include <string_view>

bool cSearchMA::IsAddressChar(char16_t c) {
    return c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
           (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

namespace {

// What AddressPlaces finds, on UTF-16 units or on UTF-8 bytes alike: the
// characters of an address are ASCII, no byte of another character is one.
template <typename Char, typename FindAt>
std::vector<cSearchMA::Place> PlacesOf(std::basic_string_view<Char> text, FindAt findAt,
                                       bool (*isAddressChar)(char16_t)) {
    std::vector<cSearchMA::Place> places;
    // The search goes on right behind the last domain, so characters taken into
    // a domain never serve as a local part.
    std::size_t restStart = 0;
    const auto takes = [&](Char c) { return isAddressChar(static_cast<char16_t>(c)); };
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

} // namespace

std::vector<cSearchMA::Place> cSearchMA::AddressPlaces(std::u16string_view text) {
    return PlacesOf(
        text, [&](std::size_t from) { return UnitSearch::Find(text, from, u'@'); }, IsAddressChar);
}

std::vector<cSearchMA::Place> cSearchMA::AddressPlaces(std::string_view bytes) {
    return PlacesOf(
        bytes, [&](std::size_t from) { return bytes.find('@', from); }, IsAddressChar);
}

void cSearchMA::SearchMailAddress(const std::u16string& strText, std::u16string& ResultBuffer) {
    for (const auto [start, end] : AddressPlaces(strText)) {
        ResultBuffer.append(strText, start, end - start);
        ResultBuffer.append(u"\r\n");
    }
}

std::u16string cSearchMA::SearchMailAddress(const std::u16string& strText) {
    std::u16string result;
    SearchMailAddress(strText, result);
    return result;
}
