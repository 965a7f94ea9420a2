#pragma once

#include "ui/main/MainConversion.h"

#include <QMainWindow>
#include <array>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class FileError;
class RFrame;
class SafeTextEdit;

// The interactive converter: the source text, the options, the converted
// text, and the menus that open the program's other tools. Its option states
// are read from the settings file when it opens and written when it closes.
class FrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    std::array<QLabel*, 5> lbl{};
    SafeTextEdit* Text1;
    SafeTextEdit* Text2;
    RFrame* NoScriptFrame;
    SafeTextEdit* txtNoScript;
    QPushButton* CmdNoScript;
    std::array<QCheckBox*, 6> Check{};
    QComboBox* CboCode;
    QComboBox* Combo;
    std::array<QPushButton*, 4> Cmd{};

    QMenu* MFile;
    QMenu* MEdit;
    QMenu* MHtml;
    QMenu* MConfig;
    QMenu* Mhelp;
    // Separators are items too, so the indices keep their places.
    std::array<QAction*, 11> CFile{};
    std::array<QAction*, 5> CEdit{};
    std::array<QAction*, 4> MHtmlSub{};
    std::array<QAction*, 2> MConfigSub{};
    std::array<QAction*, 4> CHelp{}; // CHelp[2] does not exist

    // The preview pages shown so far; deleted when the window closes.
    const std::vector<std::u16string>& PreviewFiles() const { return previewFiles_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    QWidget* CreateLeftColumn();
    QWidget* CreateRightColumn();
    void ConnectHandlers();
    void LoadSettings();
    void SaveSettings();

    MainOptions Options() const;
    void Check0Changed();
    void Check5Changed();
    void ComboChanged();
    void ShowNoScriptFrame(bool show);
    void Text1Changed();
    void Text2Changed();
    void ConvertClick();
    void ClearClick();
    void CopyClick();
    void PasteClick();
    void UpdatePaste();
    void PreviewClick();
    void OpenClick();
    void SaveClick();
    void SimpleMailTagClick();
    void DetailedMailTagClick();
    void PutMailTag(const std::u16string& tag);
    void HelpClick();
    void ShowFileError(const FileError& error);
    void DeletePreviewFiles();

    QStackedWidget* convertedArea_;
    std::vector<std::u16string> previewFiles_;
};
