#include "ui/common/BrowseForFolders.h"

#include "ui/common/Presets.h"
#include "ui/common/QtText.h"

#include <QFileDialog>

namespace {
Presets::Queue<std::u16string> answers;
}

std::u16string BrowseForFolder(QWidget* owner, const std::u16string& title,
                               const std::u16string& initialPath, int /*flags*/) {
    if (auto preset = answers.Take())
        return *preset;
    if (Presets::Unattended())
        return {};
    const QString folder = QFileDialog::getExistingDirectory(
        owner, QtText::ToQ(title), QtText::ToQ(initialPath), QFileDialog::ShowDirsOnly);
    return QtText::FromQ(folder);
}

namespace BrowseForFolders {
void PresetAnswer(const std::u16string& folder) {
    answers.Push(folder);
}
void ClearPresets() {
    answers.Clear();
}
} // namespace BrowseForFolders
