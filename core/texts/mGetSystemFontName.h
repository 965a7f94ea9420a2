#pragma once

#include <functional>
#include <string>

// The one font name every window gives its controls; empty when none could be
// found. Chosen once per process: "UseFontName" wins unless
// "ForcedUseSystemFont" is on, otherwise the system's message font.
std::u16string GetSystemFontName();

// Always false on this platform.
bool IsVistaOrLater();

// Supplies the system's message font name (the window layer asks the desktop).
// Installing a provider also forgets the name chosen so far.
void SetSystemMessageFontProvider(std::function<std::u16string()> provider);
