#pragma once

#include "ui/main/MainConversion.h"
#include "ui/main/PreviewPages.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class ConversionRunner;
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
    std::array<QAction*, 4> MConfigSub{};
    std::array<QAction*, 4> CHelp{}; // CHelp[2] does not exist
    // In MConfig after MConfigSub[1]: the language of the windows, Japanese
    // then English, the one in force ticked.
    QMenu* MLanguage;
    std::array<QAction*, 2> MLanguageSub{};

    // The preview pages shown so far; deleted when the window closes.
    const std::vector<std::u16string>& PreviewFiles() const { return previews_.Files(); }
    // True while a long conversion runs in the background or waits for a pause in typing.
    bool Converting() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    QWidget* CreateLeftColumn();
    QWidget* CreateRightColumn();
    void ConnectHandlers();
    void LoadSettings();
    void SaveSettings();
    void RestorePlace();

    MainOptions Options() const;
    void Check0Changed();
    void Check5Changed();
    void ComboChanged();
    void ShowNoScriptFrame(bool show);
    void Text1Changed();
    void Text2Changed();
    void OptionsChanged();
    void OutputFormChanged();
    void RealTimeConvert();
    void StartRealTime();
    void RunConversion(std::function<std::u16string()> work);
    void ShowBusy(bool busy);
    void ConvertClick();
    void ClearClick();
    void CopyClick();
    void PasteClick();
    void UpdatePaste();
    void PreviewClick();
    void OpenClick();
    void LoadFile(const std::u16string& path);
    void ReplaceSource(const std::u16string& text);
    void SaveClick();
    void SimpleMailTagClick();
    void DetailedMailTagClick();
    void PutMailTag(const std::u16string& tag);
    void HelpClick();
    // Goes back to the launcher in place of this window, once the user agrees
    // to leave the texts.
    void ChoiceOfWorkClick();
    // The browser did not start: the user can still open the page by hand.
    void ShowNotOpened(const std::u16string& page);
    void ShowFileError(const FileError& error);

    QStackedWidget* convertedArea_;
    ConversionRunner* runner_;
    // Real-time conversion of a large text waits for a pause in typing.
    QTimer* typingPause_;
    // A conversion that lasts shows the busy cursor and says so.
    QTimer* busyDelay_;
    bool busyShown_ = false;
    // Counts changes of the source, so a late result of an older text is dropped.
    unsigned long long sourceVersion_ = 0;
    PreviewPages previews_;
};
