#pragma once

#include <string>

// The help page "Ventle.html" beside the program, opened in the browser.
namespace HelpFile {

std::u16string Path();
bool Exists();
// Opens the page without waiting; false when nothing could open it.
bool Open();

} // namespace HelpFile
