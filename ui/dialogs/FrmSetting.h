#pragma once

#include <QDialog>
#include <array>

class Desktop;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RFrame;

// The general settings: whether the clipboard agent starts at log-in (the
// autostart entry), whether it uses the look-alike defence, and the default
// output form that the agent and other parts read. Can start the agent at
// once, and the language of the windows. Modal; OK saves, Cancel leaves
// everything as it was.
class FrmSetting : public QDialog {
    Q_OBJECT

public:
    explicit FrmSetting(QWidget* owner = nullptr, Desktop* desktop = nullptr);

    std::array<QCheckBox*, 2> Chk{};
    RFrame* RFrame1;
    // Lbl[2] names the language list.
    std::array<QLabel*, 3> Lbl{};
    // In a Wayland session: which copies the agent cannot see there.
    QLabel* LblWayland;
    QComboBox* CboCode;
    QComboBox* Combo;
    // The language of the windows, the same choice as the launcher's.
    QComboBox* CboLanguage;
    std::array<QPushButton*, 3> Cmd{};

private:
    void Load();
    // Saves the settings; the dialog stays open, showing the entry as it is
    // on disk, when the autostart entry could not be changed.
    void Save();

    Desktop& desktop_;
};
