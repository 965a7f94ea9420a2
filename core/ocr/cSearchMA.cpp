#include "core/ocr/cSearchMA.h"

#include "core/text/UnitSearch.h"

#include <string_view>

bool cSearchMA::IsAddressChar(char16_t c) {
    return c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
           (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

std::vector<cSearchMA::Place> cSearchMA::AddressPlaces(std::u16string_view text) {
    std::vector<Place> places;
    // The search goes on right behind the last domain, so characters taken into
    // a domain never serve as a local part.
    std::size_t restStart = 0;
    for (std::size_t at = UnitSearch::Find(text, 0, u'@'); at != std::u16string_view::npos;
         at = UnitSearch::Find(text, restStart, u'@')) {
        std::size_t localStart = at;
        while (localStart > restStart && IsAddressChar(text[localStart - 1]))
            --localStart;
        std::size_t domainEnd = at + 1;
        while (domainEnd < text.size() && IsAddressChar(text[domainEnd]))
            ++domainEnd;
        if (localStart < at && domainEnd > at + 1)
            places.push_back({localStart, domainEnd});
        restStart = domainEnd;
    }
    return places;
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
