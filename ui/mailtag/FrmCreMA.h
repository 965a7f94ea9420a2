#pragma once

#include "ui/common/Wizard.h"
#include "ui/main/PreviewPages.h"

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RFrame;
class SafeTextEdit;
class cSearchMA;

// The mail tag wizard: builds one protected mail link in nine pages (welcome,
// output method, address, format, style, link text, ready, working, done).
// Its texts are fixed Japanese texts. Only the format choice outlives it, in
// the settings.
class FrmCreMA : public Wizard {
    Q_OBJECT

public:
    explicit FrmCreMA(QWidget* owner = nullptr);
    ~FrmCreMA() override;

    // Page 1: the output method and where a saved tag goes.
    std::array<QRadioButton*, 2> Opt01{};
    std::array<RFrame*, 2> Frame{};
    std::array<QLineEdit*, 2> Txt{};
    QPushButton* Cmd01;
    QLabel* LblNameError;
    // Page 2: the address and the optional header fields of the link target.
    QLineEdit* Txt02;
    QLineEdit* TxtSubject;
    QLineEdit* TxtCc;
    SafeTextEdit* TxtBody;
    // Page 3: the output format and its explanation (Lbl[21]), in the
    // places of OutputFormList.
    QComboBox* Combo;
    // Page 4: the style, its picture and the look-alike step.
    std::array<QRadioButton*, 3> Opt03{};
    QCheckBox* Chk03;
    QLabel* Img03;
    // Page 5: the link text.
    SafeTextEdit* Txt04;
    // Page 8: what happened (Lbl[17]), the tag, the copy status (Lbl[18]).
    SafeTextEdit* Txt07;
    std::array<QPushButton*, 2> Cmd07{};
    std::array<QLabel*, 22> Lbl{};

    // The preview pages made so far; deleted when the wizard closes.
    const std::vector<std::u16string>& PreviewFiles() const { return previews_.Files(); }

    // The explanation of an output format, its lines joined with CR LF.
    static std::u16string FormatExplanation(int format);
    // The output format chosen in Combo (its EncodeType).
    int ChosenFormat() const;

protected:
    void NextClick() override;
    void BackClick() override;
    bool QueryClose() override;

private:
    void CreatePages();
    void CreateWelcomePage();
    void CreateMethodPage();
    void CreateAddressPage();
    void CreateFormatPage();
    void CreateStylePage();
    void CreateTextPage();
    void CreateResultPage();

    bool CheckMethodPage();
    bool CheckAddressPage();
    bool LooksLikeAddress(const QString& text, const QString& question);
    void StartBuild();
    void BuildMailTag();
    void CannotBuild(const std::exception& error);
    std::u16string SavePath() const;
    bool SaveTagFile(const std::u16string& path);
    void ComboClick();
    void StyleClick(int style);
    void CopyClick();
    void PreviewClick();
    int Warn(const QString& text, bool question = false);

    std::unique_ptr<cSearchMA> search_;
    bool saved_ = false;
    PreviewPages previews_;
};
