#pragma once

// The program's code page: the setting "Setting.Main"/"CodePage" when present,
// else the locale's character set.
namespace CodePage {

// True when the program's code page needs more than one byte for the character
// (what "two-byte" means for the engine's ConvertTwoByte option).
bool NeedsMoreThanOneByte(char16_t c);

} // namespace CodePage
