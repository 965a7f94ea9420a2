#include "engine/CharRef.h"

#include <gtest/gtest.h>

namespace {

using Writer = void (*)(char16_t, std::u16string&);

std::u16string Write(Writer writer, char16_t code) {
    std::u16string out;
    writer(code, out);
    return out;
}

TEST(CharRef, NumericFormsPadSingleDigitsWithAZero) {
    struct Case {
        Writer writer;
        char16_t code;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {CharRef::AppendDecimal, 64, u"&#64;"},        {CharRef::AppendDecimal, 9, u"&#09;"},
        {CharRef::AppendDecimal, 0, u"&#00;"},         {CharRef::AppendDecimal, 10, u"&#10;"},
        {CharRef::AppendDecimal, 0xFF71, u"&#65393;"}, {CharRef::AppendHex, 64, u"&#x40;"},
        {CharRef::AppendHex, 15, u"&#x0F;"},           {CharRef::AppendHex, 16, u"&#x10;"},
        {CharRef::AppendHex, 0xFFFF, u"&#xFFFF;"},     {CharRef::AppendPercent, 64, u"%40"},
        {CharRef::AppendPercent, 9, u"%09"},           {CharRef::AppendPercent, 15, u"%0F"},
        {CharRef::AppendPercent, 16, u"%10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.writer, c.code), c.expected) << "code " << int(c.code);
}

// The decimal form of every code, from the table or composed.
TEST(CharRef, DecimalFormOfEveryCode) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        std::string digits = std::to_string(code);
        if (digits.size() < 2)
            digits = "0" + digits;
        const std::u16string expected = u"&#" + std::u16string(digits.begin(), digits.end()) + u";";
        ASSERT_EQ(Write(CharRef::AppendDecimal, static_cast<char16_t>(code)), expected);
    }
}

TEST(CharRef, NamedTableHoldsExactlyTheHundredHtml4Names) {
    int named = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        named += !CharRef::EntityName(static_cast<char16_t>(code)).empty();
    EXPECT_EQ(named, 100);
    for (unsigned code = 160; code <= 255; ++code)
        EXPECT_FALSE(CharRef::EntityName(static_cast<char16_t>(code)).empty()) << code;

    const std::pair<char16_t, std::u16string_view> names[] = {
        {34, u"&quot;"},   {38, u"&amp;"},   {60, u"&lt;"},      {62, u"&gt;"},
        {160, u"&nbsp;"},  {168, u"&uml;"},  {192, u"&Agrave;"}, {199, u"&Ccedil;"},
        {222, u"&THORN;"}, {255, u"&yuml;"}, {39, u""},          {8364, u""},
    };
    for (const auto& [code, named] : names)
        EXPECT_EQ(Write(CharRef::AppendNamed, code), named) << int(code);
}

} // namespace
