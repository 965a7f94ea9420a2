#pragma once

#include "core/batch/RiskCheck.h"
#include "core/settings/cIniControl.h"
#include "core/text/TextFile.h"
#include "ui/common/Wizard.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class FileDropEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RFrame;

// The HTML risk checker: a ten-page wizard that scans an HTML file for mail
// addresses written in plain text, lets the user choose and add what to
// repair and how, and writes the repaired page over the file or to a new one.
// Each row of List is one entry of the findings: its text, its check, and
// (as item data) its target and its number in the custom replacement store.
class FrmRiskCheck : public Wizard {
    Q_OBJECT

public:
    explicit FrmRiskCheck(QWidget* owner = nullptr);
    ~FrmRiskCheck() override;

    // The findings list as it stands.
    std::vector<RiskCheck::Entry> Entries() const;
    // The custom replacement store's file (a temporary file of this window).
    const std::u16string& StoreFile() const { return store_.INIFilename(); }

    FileDropEdit* TxtFileName;
    QPushButton* CmdFrame01;
    std::array<::RFrame*, 3> RFrame{};
    std::array<QLabel*, 22> Lbl{};
    QListWidget* List;
    std::array<QPushButton*, 3> CmdFrame03{};
    QLineEdit* TxtSavePath;
    QPushButton* CmdFrame04;
    QLineEdit* TxtSaveName;
    QCheckBox* ChkFrame04;
    std::array<QRadioButton*, 5> OptFrame05{};
    QCheckBox* Chk05;
    QPlainTextEdit* txtSettings;
    QPushButton* CmdFrame08;

    std::u16string SourceText;

protected:
    void NextClick() override;
    void BackClick() override;
    bool QueryClose() override;

private:
    void BuildPages();
    void BuildFilePage();
    void BuildResultsPage();
    void BuildSavePage();
    void BuildMethodPage();

    void ScanFile();
    bool ReadSource();
    void RepairFile();
    bool SaveSettingsChecked();
    bool OverwriteAllowed();
    void WriteSummary();
    void ShowFinish(bool written, const std::vector<std::u16string>& stillPlain);

    void BrowseFile();
    void BrowseFolder();
    void SaveTargetToggled();
    void MethodChanged();
    void ItemChanged(QListWidgetItem* item);
    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void RenumberStore();

    void AppendEntry(const RiskCheck::Entry& entry);
    std::vector<std::u16string> CustomTargetsBut(int number) const;
    RiskCheck::Method Method() const;
    std::u16string OutputPath() const;
    bool Ask(const QString& question);
    void Warn(const QString& warning);

    cIniControl store_;
    TextFormat format_;
    std::optional<RiskCheck::FileStamp> scanned_;
};
