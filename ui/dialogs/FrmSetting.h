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
// once. Modal; OK saves, Cancel leaves everything as it was.
class FrmSetting : public QDialog {
    Q_OBJECT

public:
    explicit FrmSetting(QWidget* owner = nullptr, Desktop* desktop = nullptr);

    std::array<QCheckBox*, 2> Chk{};
    RFrame* RFrame1;
    std::array<QLabel*, 2> Lbl{};
    // In a Wayland session: which copies the agent cannot see there.
    QLabel* LblWayland;
    QComboBox* CboCode;
    QComboBox* Combo;
    std::array<QPushButton*, 3> Cmd{};

private:
    void Load();
    // Saves the settings; the dialog stays open, showing the entry as it is
    // on disk, when the autostart entry could not be changed.
    void Save();

    Desktop& desktop_;
};
