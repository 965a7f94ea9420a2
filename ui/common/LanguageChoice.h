#pragma once

class QComboBox;
class QWidget;

// The choice between the program's two languages, offered where the launcher
// is not at hand: the general settings and the main window's menu.
namespace LanguageChoice {

// Fills the list with Japanese and English (texts 1220 and 1221), the
// language in force chosen.
void Fill(QComboBox* list);

// Makes the language the one in force and the one the next start takes
// ("Setting.Main"/"Language", as the launcher writes it), and says over the
// owner that the windows already open keep theirs. Nothing happens when the
// language is already in force.
void Choose(QWidget* owner, bool japanese);

} // namespace LanguageChoice
