#pragma once

#include <QString>
#include <initializer_list>

class QPushButton;
class QVBoxLayout;
class QWidget;

// The convention every window follows when it loads: captions come from the
// text table by id, and every control gets the program's one UI font name
// (sizes and weights stay as the window sets them).
namespace WindowLook {

// Sizes are designed in twips, as the windows were first drawn: 15 twips are
// one pixel.
constexpr int Px(int twips) {
    return twips / 15;
}

// The design name of a control of a control array, "Cmd(0)" for index 0 of
// "Cmd", which the window's controls carry as their object names.
QString ArrayName(const char* base, int index);

// The text of the current language.
QString Text(int id);
// The text of the current language with the line breaks labels and message boxes show.
QString Lines(int id);
// The Japanese text, whatever the language (texts a window always shows in Japanese).
QString JapaneseText(int id);

// Gives the window and every control in it, menus included, the font name of
// GetSystemFontName when it names one.
void ApplyFont(QWidget* window);

// Ends a dialog's layout as the program's dialogs end: a sunken line under
// the contents, then a row with what stands at its left, if anything, and
// the buttons at its right.
void EndWithButtons(QVBoxLayout* layout, std::initializer_list<QPushButton*> buttons,
                    QWidget* left = nullptr);

// Qt's own texts (file dialogs, standard buttons, edit box menus) in the
// program's language, from the translations the system has installed.
void UseQtTexts();

// Keeps a window whole on the work area of its screen: a window larger than
// the area shrinks (not below its minimum size), one that sticks out moves in.
// A window not placed yet keeps the place the window manager gives it.
void FitOnScreen(QWidget* window);
// From now on every window and dialog of the program is fitted so as it is
// shown, and a dialog not placed yet opens centred over its owner (or the
// screen without one).
void KeepWindowsOnScreen();

} // namespace WindowLook
