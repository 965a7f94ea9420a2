#pragma once

#include <string>

class QWidget;

// The folder picker: returns the chosen folder's full path, or an empty text
// when the user cancelled (a test answers it in advance through Presets). flags 1 (file-system
// folders only) is what every caller passes; the picker offers nothing else.
std::u16string BrowseForFolder(QWidget* owner, const std::u16string& title,
                               const std::u16string& initialPath, int flags = 1);
