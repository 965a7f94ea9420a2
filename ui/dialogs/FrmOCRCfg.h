#pragma once

#include "core/ocr/OcrDataFiles.h"

#include <QDialog>
#include <array>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class RFrame;
class SafeTextEdit;

// The settings of the look-alike defence: what it works on, the custom
// strings, the two data files and the dictionary's entries with their
// look-alikes. Every edit is made on a copy in memory; OK writes the files,
// then the settings; Cancel and the close box throw the edits away. Modal.
class FrmOCRCfg : public QDialog {
    Q_OBJECT

public:
    explicit FrmOCRCfg(QWidget* owner = nullptr);

    std::array<RFrame*, 4> Frame{}; // RFrame(0) to RFrame(3)
    std::array<QRadioButton*, 3> Opt1{};
    std::array<QLabel*, 5> Lbl{};
    SafeTextEdit* txtCustomStrs;
    std::array<QPushButton*, 3> CmdFrame1{};
    std::array<QPushButton*, 2> CmdFrame2{};
    QListWidget* ListChars;
    SafeTextEdit* txtAfterStrs;
    std::array<QPushButton*, 2> CmdFrame3{};
    std::array<QPushButton*, 2> Cmd{};

    // The files OK writes.
    const std::u16string& DictionaryPath() const { return dictionaryPath_; }
    const std::u16string& CustomStringsPath() const { return customStringsPath_; }

private:
    void CreateControls();
    QWidget* CreateStringsFrame();
    QWidget* CreateFilesFrame();
    QWidget* CreateDictionaryFrame();
    void ConnectHandlers();
    void LoadSettings();

    void OptionClick();
    void LoadDictionary(const std::u16string& path);
    void LoadCustomStrings();
    void FillEntryList();
    void StoreRemembered();
    void ListClick();
    void AddEntryClick();
    void DeleteEntryClick();
    void ImportClick();
    void ExportClick();
    void ChooseDictionaryClick();
    void ChooseCustomStringsClick();
    void OkClick();
    std::u16string AskFile(bool save, bool dataFiles, bool anyFile);
    void Warn(const QString& text);

    std::u16string dictionaryPath_;
    std::u16string customStringsPath_;
    OcrDictionaryCopy copy_;
    // A file that exists but could not be read is never written over.
    bool dictionaryUnreadable_ = false;
    bool customStringsUnreadable_ = false;
    std::u16string remembered_;
};
