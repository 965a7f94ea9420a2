#include "core/ocr/cSearchMA.h"

#include "core/text/UnitSearch.h"

#include <string_view>

bool cSearchMA::IsAddressChar(char16_t c) {
    return c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
           (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

std::vector<cSearchMA::Place> cSearchMA::AddressPlaces(std::u16string_view text) {
    return PlacesOf(text, [&](std::size_t from) { return UnitSearch::Find(text, from, u'@'); });
}

std::vector<cSearchMA::Place> cSearchMA::AddressPlaces(std::string_view bytes) {
    return PlacesOf(bytes, [&](std::size_t from) { return bytes.find('@', from); });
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
