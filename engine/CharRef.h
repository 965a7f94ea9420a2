#pragma once

#include <string>
#include <string_view>

// The textual forms of the references the engine writes. A code is a 16-bit
// code unit read as an unsigned number; hexadecimal digits are upper case.
namespace CharRef {

// "&#64;", and "&#09;" for the codes 0 to 9.
void AppendDecimal(char16_t code, std::u16string& out);
// "&#x40;", and "&#x0F;" for the codes 0 to 15.
void AppendHex(char16_t code, std::u16string& out);
// "%40", and "%0F" for the codes 0 to 15 (a URL escape, no ";").
void AppendPercent(char16_t code, std::u16string& out);
// The HTML 4.01 entity name of the code, "lt" for 60; empty when it has none.
// Exactly 34, 38, 60, 62 and 160 to 255 have one.
std::u16string_view EntityName(char16_t code);
// "&lt;" for 60; nothing when the code has no name.
void AppendNamed(char16_t code, std::u16string& out);

} // namespace CharRef
