#pragma once

#include <string>

// The one font name every window gives its controls; empty when none could be
// found. Chosen once for the desktop the program runs on: "UseFontName" wins
// unless "ForcedUseSystemFont" is on, otherwise the desktop's message font.
std::u16string GetSystemFontName();

// Always false on this platform.
bool IsVistaOrLater();
