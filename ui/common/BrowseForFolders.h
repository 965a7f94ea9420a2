#pragma once

#include <string>

class QWidget;

// The folder picker: returns the chosen folder's full path, or an empty text
// when the user cancelled. flags 1 (file-system folders only) is what every
// caller passes; the picker offers nothing else.
std::u16string BrowseForFolder(QWidget* owner, const std::u16string& title,
                               const std::u16string& initialPath, int flags = 1);

namespace BrowseForFolders {
// Tests: the next pickers answer these folders without showing; "" cancels.
void PresetAnswer(const std::u16string& folder);
void ClearPresets();
} // namespace BrowseForFolders
