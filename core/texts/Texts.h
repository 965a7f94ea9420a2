#pragma once

#include <string>

// The numbered text table: Japanese text N, its English text N + 2000.

// The text of the current language; the Japanese text where the English one is
// missing or empty; empty for an id in neither language.
std::u16string GetText(int id);

// The same in the language given, whatever the current one.
std::u16string GetTextIn(int id, bool japanese);

// The Japanese text whatever the language, for the few texts always shown in
// Japanese; empty for an unknown id.
std::u16string GetJapaneseText(int id);

// The current language, false (English) when the process starts.
bool IsJapanese();
void SetIsJapanese(bool japanese);
