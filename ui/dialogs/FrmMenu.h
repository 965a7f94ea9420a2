#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The launcher: the program's tasks in a list with a description of the
// selected one. Tasks that take over (the wizards, the main window, the file
// tools) open as windows of their own and the launcher closes; dialogs that
// configure something and the information boxes open modally over it. It
// also holds the language choice and "do not show this at start-up".
class FrmMenu : public QDialog {
    Q_OBJECT

public:
    // The list positions of the tasks.
    enum Task {
        MailTag,
        Convert,
        RiskCheck,
        EncodePage,
        Help,
        Tutorial,
        About,
        Settings,
        RemoveMailto,
        OcrSettings,
        Agent, // starts or stops the clipboard agent
        TaskCount
    };

    explicit FrmMenu(QWidget* owner = nullptr);

    std::array<QLabel*, 2> Lbl{};
    QListWidget* List;
    QComboBox* Cbo;
    QCheckBox* Chk;
    std::array<QPushButton*, 2> Cmd{};

    void done(int result) override;

private:
    void SelectLanguage();
    void ListClick();
    void OkClick();
    void ListDoubleClick();
    void OpenTask(int task);
    void ShowInPlaceOfLauncher(QWidget* window);
    void ShowModal(QDialog& dialog);
    void Warn(const QString& text);

    // The box as it was loaded: only a change of it is written.
    bool noShowLoaded_ = false;
};
