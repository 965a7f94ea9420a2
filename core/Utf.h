#pragma once

#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 for the edges where the system meets byte strings
// (file names, argv, the terminal). Invalid input becomes U+FFFD.
namespace Utf {

std::u16string FromUtf8(std::string_view bytes);
std::string ToUtf8(std::u16string_view text);

// Equal when letter case of A-Z is ignored (the rule for INI names and Windows paths).
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

} // namespace Utf
