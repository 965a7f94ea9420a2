#include "engine/VentleCore.h"

#include "engine/Random.h"

VentleCore::VentleCore() {
    InitializeProperty();
}

void VentleCore::InitializeProperty() {
    mOnlyConvertHTMLTagElements = false;
    mNotConvertHTMLTag = false;
    mConvertTwoByte = true;
    mConvertINQuotes = false;
    mInsertBRTag = false;
    HrefArmed = false;
    AfterFragment = false;
    Random::SeedFromClock();
}

std::u16string VentleCore::ConvertStrings(const std::u16string& text, const std::u16string&) {
    return text;
}
