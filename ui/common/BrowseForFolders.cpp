#include "ui/common/BrowseForFolders.h"

#include "ui/common/Presets.h"
#include "ui/common/QtText.h"

#include <QFileDialog>

std::u16string BrowseForFolder(QWidget* owner, const std::u16string& title,
                               const std::u16string& initialPath, int /*flags*/) {
    Presets::Note(
        {Presets::Asked::Kind::Folder, {}, QtText::ToQ(title), QMessageBox::NoIcon, {}, {}});
    if (auto preset = Presets::NextFolder())
        return *preset;
    if (Presets::Unattended())
        return {};
    const QString folder = QFileDialog::getExistingDirectory(
        owner, QtText::ToQ(title), QtText::ToQ(initialPath), QFileDialog::ShowDirsOnly);
    return QtText::FromQ(folder);
}
