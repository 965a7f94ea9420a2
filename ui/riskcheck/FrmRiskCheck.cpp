#include "ui/riskcheck/FrmRiskCheck.h"

#include "core/batch/BatchFiles.h"
#include "core/batch/MailAddressFile.h"
#include "core/desktop/Desktop.h"
#include "core/ocr/cOCREngine.h"
#include "core/settings/Settings.h"
#include "core/text/FileError.h"
#include "core/text/mPath.h"
#include "core/texts/Texts.h"
#include "ui/common/BrowseForFolders.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/WindowLook.h"
#include "ui/common/cCommonDlg.h"
#include "ui/riskcheck/DlgAddRiskCheck.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <random>
#include <unistd.h>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

constexpr int ClientWidth = Px(5535);
constexpr int ClientHeight = Px(3705);

constexpr int TargetRole = Qt::UserRole;
constexpr int NumberRole = Qt::UserRole + 1;
constexpr int BeyondRepairRole = Qt::UserRole + 2;

QString Title() {
    return WindowLook::Text(1100);
}

QString Q(const std::u16string& text) {
    return QtText::ToQ(text);
}

// One item on each line, indented.
QString Listed(const std::vector<std::u16string>& items) {
    QStringList lines;
    for (const std::u16string& item : items)
        lines << QStringLiteral("  ") + QtText::ToQ(item);
    return lines.join(u'\n');
}

QLabel* FootLabel(QVBoxLayout* page) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    page->addStretch();
    page->addWidget(label);
    return label;
}

// The default generator of a run: seeded from the clock, as the engine's own.
std::mt19937 FreshGenerator() {
    return std::mt19937(std::random_device{}());
}

} // namespace

FrmRiskCheck::FrmRiskCheck(QWidget* owner)
    : Wizard(owner, Title(), ClientWidth, ClientHeight), TxtFileName(new FileDropEdit),
      CmdFrame01(new QPushButton(WindowLook::Text(1103))), List(new QListWidget),
      TxtSavePath(new QLineEdit), CmdFrame04(new QPushButton(WindowLook::Text(1104))),
      TxtSaveName(new QLineEdit), ChkFrame04(new QCheckBox(WindowLook::Text(1105))),
      Chk05(new QCheckBox(WindowLook::Text(1106))), txtSettings(new QPlainTextEdit),
      CmdFrame08(new QPushButton(WindowLook::Text(1107))) {
    setObjectName(QStringLiteral("FrmRiskCheck"));
    BuildPages();
    WindowLook::ApplyFont(this);
    Chk05->setChecked(ReadSettingNumber(Keys::EnableOCRDefense) == 1);
    store_.INIFilename(mPath::MakeTempFileName());
    ShowPage(0);
}

FrmRiskCheck::~FrmRiskCheck() {
    // The store holds the user's replacements: it goes with the window.
    if (!store_.INIFilename().empty())
        ::unlink(mPath::ToNative(store_.INIFilename()).c_str());
}

void FrmRiskCheck::BuildPages() {
    QVBoxLayout* page = AddPage(Title(), WindowLook::Lines(1108));
    page->addStretch();
    SetWhitePage(0);
    BuildFilePage();
    page = AddPage(WindowLook::Text(1109), WindowLook::Lines(1110));
    Lbl[7] = FootLabel(page);
    BuildResultsPage();
    BuildSavePage();
    BuildMethodPage();
    page = AddPage(WindowLook::Text(1111), WindowLook::Lines(1112));
    txtSettings->setReadOnly(true);
    txtSettings->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSettings->setBackgroundRole(QPalette::Button);
    txtSettings->setObjectName(QStringLiteral("txtSettings"));
    page->addWidget(txtSettings, 1);
    page = AddPage(WindowLook::Text(1113), WindowLook::Lines(1114));
    Lbl[21] = FootLabel(page);
    page = AddPage(WindowLook::Text(1115), WindowLook::Lines(1102));
    // The prompt says whether the file was written. Its long line wraps at
    // the width the other pages give the window instead of widening it.
    Lbl[19] = PagePrompt(8);
    Lbl[19]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    CmdFrame08->setObjectName(QStringLiteral("CmdFrame08"));
    auto* view = new QHBoxLayout;
    view->addStretch();
    view->addWidget(CmdFrame08);
    page->addLayout(view);
    page->addStretch();
    SetWhitePage(8);
    connect(CmdFrame08, &QPushButton::clicked, this, [this] {
        // The window may be closed while the browser is watched.
        const QPointer<FrmRiskCheck> window(this);
        const std::u16string page = OutputPath();
        if (!Desktop::Current().OpenDocument(page) && window)
            Warn(WindowLook::Text(107).arg(QtText::ToQ(page)));
    });
    page = AddPage(WindowLook::Text(1116), WindowLook::Lines(1117));
    page->addStretch();
    for (std::size_t i = 0; i < Lbl.size(); ++i)
        if (Lbl[i])
            Lbl[i]->setObjectName(ArrayName("Lbl", static_cast<int>(i)));
}

void FrmRiskCheck::BuildFilePage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1118), WindowLook::Lines(1119));
    RFrame[0] = new ::RFrame(QStringLiteral("RFrame(0)"));
    RFrame[0]->Caption({});
    auto* frame = new QHBoxLayout(RFrame[0]);
    auto* label = new QLabel(WindowLook::Text(1120));
    label->setBuddy(TxtFileName);
    TxtFileName->setObjectName(QStringLiteral("TxtFileName"));
    CmdFrame01->setObjectName(QStringLiteral("CmdFrame01"));
    frame->addWidget(label);
    frame->addWidget(TxtFileName, 1);
    frame->addWidget(CmdFrame01);
    page->addWidget(RFrame[0]);
    page->addStretch();
    connect(CmdFrame01, &QPushButton::clicked, this, &FrmRiskCheck::BrowseFile);
}

void FrmRiskCheck::BuildResultsPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1116), {});
    // The scan fills it before the page is seen; it takes the room of its
    // text from the start, so that the wizard does not grow after the scan.
    Lbl[9] = new QLabel(QtText::ToEdit(RiskCheck::ScanSummary(99)));
    Lbl[9]->setWordWrap(true);
    page->addWidget(Lbl[9]);
    List->setObjectName(QStringLiteral("List"));
    page->addWidget(List, 1);
    const QStringList captions = {WindowLook::Text(1122), WindowLook::Text(1123),
                                  WindowLook::Text(1124)};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        CmdFrame03[i] = new QPushButton(captions[i]);
        CmdFrame03[i]->setObjectName(ArrayName("CmdFrame03", i));
        buttons->addWidget(CmdFrame03[i]);
    }
    page->addLayout(buttons);
    connect(List, &QListWidget::itemChanged, this, &FrmRiskCheck::ItemChanged);
    connect(CmdFrame03[0], &QPushButton::clicked, this, &FrmRiskCheck::AddClick);
    connect(CmdFrame03[1], &QPushButton::clicked, this, &FrmRiskCheck::ModifyClick);
    connect(CmdFrame03[2], &QPushButton::clicked, this, &FrmRiskCheck::DeleteClick);
}

void FrmRiskCheck::BuildSavePage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1125), WindowLook::Text(1126));
    RFrame[1] = new ::RFrame(QStringLiteral("RFrame(1)"));
    RFrame[1]->Caption({});
    auto* grid = new QGridLayout(RFrame[1]);
    Lbl[12] = new QLabel(WindowLook::Text(1127));
    Lbl[12]->setBuddy(TxtSavePath);
    Lbl[13] = new QLabel(WindowLook::Text(1128));
    Lbl[13]->setBuddy(TxtSaveName);
    TxtSavePath->setObjectName(QStringLiteral("TxtSavePath"));
    TxtSaveName->setObjectName(QStringLiteral("TxtSaveName"));
    CmdFrame04->setObjectName(QStringLiteral("CmdFrame04"));
    ChkFrame04->setObjectName(QStringLiteral("ChkFrame04"));
    grid->addWidget(Lbl[12], 0, 0);
    grid->addWidget(TxtSavePath, 0, 1);
    grid->addWidget(CmdFrame04, 0, 2);
    grid->addWidget(Lbl[13], 1, 0);
    grid->addWidget(TxtSaveName, 1, 1, 1, 2);
    page->addWidget(RFrame[1]);
    page->addWidget(ChkFrame04);
    page->addStretch();
    connect(CmdFrame04, &QPushButton::clicked, this, &FrmRiskCheck::BrowseFolder);
    connect(ChkFrame04, &QCheckBox::toggled, this, &FrmRiskCheck::SaveTargetToggled);
}

void FrmRiskCheck::BuildMethodPage() {
    QVBoxLayout* page = AddPage(WindowLook::Text(1129), WindowLook::Text(1130));
    RFrame[2] = new ::RFrame(QStringLiteral("RFrame(2)"));
    RFrame[2]->Caption({});
    auto* frame = new QVBoxLayout(RFrame[2]);
    // Each button stands for the method of its index; the forms without
    // script come first.
    const QStringList captions = {WindowLook::Text(1131), WindowLook::Text(1132),
                                  WindowLook::Text(1133), WindowLook::Text(1190),
                                  WindowLook::Text(1191)};
    for (int i = 0; i < int(OptFrame05.size()); ++i) {
        OptFrame05[i] = new QRadioButton(captions[i]);
        OptFrame05[i]->setObjectName(ArrayName("OptFrame05", i));
        connect(OptFrame05[i], &QRadioButton::toggled, this, &FrmRiskCheck::MethodChanged);
    }
    for (const int i : {0, 3, 4, 1, 2})
        frame->addWidget(OptFrame05[i]);
    Lbl[16] = new QLabel(WindowLook::Text(1134));
    Lbl[16]->setWordWrap(true);
    QPalette red = Lbl[16]->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Lbl[16]->setPalette(red);
    frame->addWidget(Lbl[16]);
    OptFrame05[1]->setChecked(true);
    Chk05->setObjectName(QStringLiteral("Chk05"));
    page->addWidget(RFrame[2]);
    page->addWidget(Chk05);
    page->addStretch();
}

std::vector<RiskCheck::Entry> FrmRiskCheck::Entries() const {
    std::vector<RiskCheck::Entry> entries;
    for (int i = 0; i < List->count(); ++i) {
        const QListWidgetItem* item = List->item(i);
        entries.push_back({QtText::FromQ(item->text()), item->checkState() == Qt::Checked,
                           QtText::FromQ(item->data(TargetRole).toString()),
                           item->data(NumberRole).toInt(), item->data(BeyondRepairRole).toBool()});
    }
    return entries;
}

void FrmRiskCheck::AppendEntry(const RiskCheck::Entry& entry) {
    auto* item = new QListWidgetItem(Q(entry.Display));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(TargetRole, Q(entry.Target));
    item->setData(NumberRole, entry.CustomNumber);
    item->setData(BeyondRepairRole, entry.BeyondRepair);
    item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    List->addItem(item);
}

// Page transitions.

void FrmRiskCheck::NextClick() {
    const int page = CurrentPage();
    switch (page) {
    case 0:
        ShowPage(1);
        Cmd[0]->setEnabled(true);
        return;
    case 1:
        if (TxtFileName->text().isEmpty())
            return Warn(WindowLook::Text(1135));
        ScanFile();
        return;
    case 3:
        if (const auto entries = Entries();
            std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.Checked; })) {
            ShowPage(4);
        } else if (Ask(WindowLook::Lines(1136))) {
            RequestClose();
        }
        return;
    case 4:
        if (SaveSettingsChecked())
            ShowPage(5);
        return;
    case 5:
        WriteSummary();
        ShowPage(6);
        return;
    case 6:
        if (OverwriteAllowed())
            RepairFile();
        return;
    case 8:
        RequestClose();
        return;
    case 9:
        ShowPage(3);
        return;
    default:
        return;
    }
}

void FrmRiskCheck::BackClick() {
    switch (CurrentPage()) {
    case 9:
        Cmd[1]->setText(WindowLook::Text(991));
        ShowPage(1);
        return;
    case 3:
        ShowPage(1);
        return;
    case 1:
        ShowPage(0);
        Cmd[0]->setEnabled(false);
        return;
    default:
        ShowPage(CurrentPage() - 1);
    }
}

bool FrmRiskCheck::QueryClose() {
    if (CurrentPage() == 8 || CurrentPage() == 9)
        return true;
    return Ask(CurrentPage() <= 2 ? WindowLook::Text(1137) : WindowLook::Text(1138));
}

// The scan (page 2).

void FrmRiskCheck::ScanFile() {
    bool read = false;
    RunWork(2, [&] {
        List->clear();
        SourceText.clear();
        // Replacements of an earlier scan must not apply unseen.
        RiskCheck::CustomStore(store_).Clear();
        Lbl[7]->setText(WindowLook::Text(1139));
        Repaint(Lbl[7]);
        read = ReadSource();
        if (!read)
            return;
        Lbl[7]->setText(WindowLook::Text(1140));
        Repaint(Lbl[7]);
        const std::vector<RiskCheck::Entry> entries = RiskCheck::Scan(SourceText);
        if (!entries.empty()) {
            Lbl[7]->setText(WindowLook::Text(1141));
            Repaint(Lbl[7]);
        }
        for (const RiskCheck::Entry& entry : entries)
            AppendEntry(entry);
        Lbl[9]->setText(QtText::ToEdit(RiskCheck::ScanSummary(entries.size())));
        Lbl[7]->clear();
    });
    if (!read) {
        ShowPage(1);
        return;
    }
    ShowPage(List->count() > 0 ? 3 : 9);
}

// Reads the file; a file that cannot be read is reported and nothing is scanned.
bool FrmRiskCheck::ReadSource() {
    const std::u16string path = QtText::FromQ(TxtFileName->text());
    try {
        SourceText = ReadPageFile(path, BatchFiles::ReadingOfPage(path), &format_);
        scanned_ = RiskCheck::StampOf(path);
        return true;
    } catch (const FileError& error) {
        SourceText.clear();
        Lbl[7]->clear();
        Warn(WindowLook::Lines(1142).arg(Q(error.Path()),
                                         QString::fromStdString(error.Description())));
        return false;
    }
}

// The save settings (page 4).

bool FrmRiskCheck::SaveSettingsChecked() {
    if (ChkFrame04->isChecked())
        return true;
    if (TxtSavePath->text().isEmpty()) {
        Warn(WindowLook::Text(1143));
        return false;
    }
    if (TxtSaveName->text().isEmpty()) {
        Warn(WindowLook::Text(1144));
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(mPath::ToNative(QtText::FromQ(TxtSavePath->text())),
                                       error)) {
        Warn(WindowLook::Lines(1145).arg(TxtSavePath->text()));
        return false;
    }
    const std::filesystem::path output = mPath::ToNative(OutputPath());
    const std::filesystem::path source = mPath::ToNative(QtText::FromQ(TxtFileName->text()));
    if (!std::filesystem::exists(output, error) ||
        std::filesystem::equivalent(output, source, error))
        return true;
    return Ask(WindowLook::Lines(1146).arg(Q(OutputPath())));
}

void FrmRiskCheck::SaveTargetToggled() {
    const bool overwrite = ChkFrame04->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Lbl[12], TxtSavePath, CmdFrame04, Lbl[13], TxtSaveName})
        control->setEnabled(!overwrite);
    for (QLineEdit* box : {TxtSavePath, TxtSaveName})
        box->setBackgroundRole(overwrite ? QPalette::Button : QPalette::Base);
}

void FrmRiskCheck::BrowseFolder() {
    const std::u16string folder = BrowseForFolder(this, GetText(1023), mPath::AppFolder());
    if (!folder.empty())
        TxtSavePath->setText(Q(folder));
}

void FrmRiskCheck::BrowseFile() {
    cCommonDlg dialog;
    dialog.Form(this);
    dialog.DialogTitle(GetText(1118));
    dialog.Filter(QtText::FromQ(WindowLook::Text(70)));
    dialog.MaxFileSize(FileDropEdit::MaxPath + 1);
    dialog.ShowOpen();
    if (!dialog.Filename().empty())
        TxtFileName->setText(Q(dialog.Filename()));
}

// The method (page 5) and the summary (page 6).

void FrmRiskCheck::MethodChanged() {
    Lbl[16]->setVisible(OptFrame05[1]->isChecked());
}

RiskCheck::Method FrmRiskCheck::Method() const {
    for (int i = 0; i < int(OptFrame05.size()); ++i)
        if (OptFrame05[i]->isChecked())
            return static_cast<RiskCheck::Method>(i);
    return RiskCheck::Method::Script;
}

std::u16string FrmRiskCheck::OutputPath() const {
    if (ChkFrame04->isChecked())
        return QtText::FromQ(TxtFileName->text());
    return mPath::WithTrailingBackslash(QtText::FromQ(TxtSavePath->text())) +
           QtText::FromQ(TxtSaveName->text());
}

void FrmRiskCheck::WriteSummary() {
    const std::vector<RiskCheck::Entry> entries = Entries();
    const auto checked = std::count_if(entries.begin(), entries.end(),
                                       [](const RiskCheck::Entry& e) { return e.Checked; });
    QStringList lines;
    lines << WindowLook::Text(1149) + TxtFileName->text();
    lines << WindowLook::Text(1150).arg(checked);
    lines << WindowLook::Text(1151) + Q(OutputPath()) +
                 (ChkFrame04->isChecked() ? WindowLook::Text(1152) : QString());
    const QStringList methods = {WindowLook::Text(1153), WindowLook::Text(1154),
                                 WindowLook::Text(1155), WindowLook::Text(1192),
                                 WindowLook::Text(1193)};
    lines << methods[static_cast<int>(Method())];
    if (Chk05->isChecked())
        lines << WindowLook::Text(1156);
    txtSettings->setPlainText(lines.join(u'\n'));
}

// The repair (pages 7 and 8).

// Overwriting a file that changed since the scan would lose those changes.
bool FrmRiskCheck::OverwriteAllowed() {
    if (!ChkFrame04->isChecked())
        return true;
    if (RiskCheck::StampOf(OutputPath()) == scanned_)
        return true;
    return Ask(WindowLook::Lines(1157).arg(TxtFileName->text()));
}

void FrmRiskCheck::RepairFile() {
    bool written = false;
    std::vector<std::u16string> stillPlain;
    RunWork(7, [&] {
        RiskCheck::CustomStore(store_).SelectAs(Entries());
        RiskCheck::RepairOptions options;
        options.method = Method();
        options.xhtml = BatchFiles::IsXhtmlPage(OutputPath(), SourceText);
        options.useHexCode = static_cast<short>(ReadSettingNumber(Keys::UseHexCodeAgent));
        options.store = &store_;
        options.status = [this](const std::u16string& status) {
            Lbl[21]->setText(Q(status));
            Repaint(Lbl[21]);
        };
        if (Chk05->isChecked())
            options.lookAlike = [](const std::u16string& text) {
                std::u16string alike = text;
                cOCREngine().Execute_OCR_step(text, alike);
                return alike;
            };
        // The repair reads files of its own (the look-alike dictionary).
        std::u16string step = GetText(1158);
        try {
            std::mt19937 random = FreshGenerator();
            const std::u16string text = RiskCheck::Repair(SourceText, Entries(), options, random);
            step = GetText(1159);
            WriteTextFile(OutputPath(), text, &format_, true);
            // The script file the page of the script-file form loads.
            WriteScriptFileFor(OutputPath(), text);
            written = true;
            stillPlain = RiskCheck::StillPlain(text, Entries());
            Lbl[21]->setText(WindowLook::Text(stillPlain.empty() ? 1115 : 1163));
            Repaint(Lbl[21]);
        } catch (const FileError& error) {
            Lbl[21]->clear();
            Warn(Q(step) + QStringLiteral("\n%1\n%2")
                               .arg(Q(error.Path()), QString::fromStdString(error.Description())));
        }
    });
    ShowFinish(written, stillPlain);
}

void FrmRiskCheck::ShowFinish(bool written, const std::vector<std::u16string>& stillPlain) {
    QString prompt = WindowLook::Lines(1102);
    if (!written)
        prompt = WindowLook::Lines(1161);
    else if (!stillPlain.empty())
        prompt = WindowLook::Lines(1164).arg(Listed(stillPlain));
    PageTitle(8)->setText(WindowLook::Text(written && stillPlain.empty() ? 1115 : 1165));
    Lbl[19]->setText(prompt);
    CmdFrame08->setVisible(written);
    ShowPage(8);
    Cmd[0]->setEnabled(false);
    Cmd[2]->setEnabled(false);
    Cmd[1]->setEnabled(true);
    Cmd[1]->setText(WindowLook::Text(1162));
}

// The findings list (page 3).

void FrmRiskCheck::ItemChanged(QListWidgetItem* item) {
    const int number = item->data(NumberRole).toInt();
    if (number > 0)
        RiskCheck::CustomStore(store_).Select(number, item->checkState() == Qt::Checked);
}

std::vector<std::u16string> FrmRiskCheck::CustomTargetsBut(int number) const {
    std::vector<std::u16string> targets;
    for (const RiskCheck::Entry& entry : Entries())
        if (entry.CustomNumber > 0 && entry.CustomNumber != number)
            targets.push_back(entry.Target);
    return targets;
}

void FrmRiskCheck::AddClick() {
    DlgAddRiskCheck dialog(this);
    dialog.OtherTargets(CustomTargetsBut(0));
    dialog.exec();
    const std::u16string target = dialog.AddDataStr();
    if (target.empty())
        return;
    RiskCheck::Entry entry{target, false, target, 0};
    if (dialog.CorrectMethod() == 1) {
        entry.CustomNumber = RiskCheck::CustomStore(store_).Add(
            target, dialog.CorrectStr(), dialog.CorrectStr_EntityMode() != 0);
        entry.Display = target + RiskCheck::CustomSuffix();
    }
    AppendEntry(entry);
}

void FrmRiskCheck::ModifyClick() {
    QListWidgetItem* item = List->currentItem();
    if (!item)
        return;
    RiskCheck::CustomStore store(store_);
    const int number = item->data(NumberRole).toInt();
    DlgAddRiskCheck dialog(this);
    if (number > 0) {
        const std::u16string old = store.Target(number);
        if (old.empty())
            return;
        dialog.CorrectMethod(1);
        dialog.AddDataStr(old);
        dialog.CorrectStr(store.Replacement(old));
        dialog.CorrectStr_EntityMode(store.Converts(old) ? 1 : 0);
        dialog.OtherTargets(CustomTargetsBut(number));
    } else {
        dialog.AddDataStr(QtText::FromQ(item->data(TargetRole).toString()));
        dialog.CorrectMethod(0);
    }
    dialog.DataCorrectMode(true);
    dialog.exec();
    const std::u16string target = dialog.AddDataStr();
    if (target.empty())
        return;
    const QSignalBlocker quiet(List);
    item->setData(TargetRole, Q(target));
    if (number > 0) {
        store.Write(number, target, dialog.CorrectStr(), dialog.CorrectStr_EntityMode() != 0);
        store.Select(number, item->checkState() == Qt::Checked);
        item->setText(Q(target + RiskCheck::CustomSuffix()));
    } else {
        item->setText(Q(target + RiskCheck::EditedSuffix()));
    }
}

void FrmRiskCheck::DeleteClick() {
    QListWidgetItem* item = List->currentItem();
    if (!item)
        return;
    const bool custom = item->data(NumberRole).toInt() > 0;
    delete List->takeItem(List->row(item));
    if (custom)
        RenumberStore();
}

// The store's numbers end at the first gap: after a deletion it holds the
// custom entries of the list again, numbered from 1 in list order.
void FrmRiskCheck::RenumberStore() {
    RiskCheck::CustomStore store(store_);
    struct Kept {
        QListWidgetItem* item;
        std::u16string target;
        std::u16string replacement;
        bool converts;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem* item = List->item(i);
        if (const int number = item->data(NumberRole).toInt(); number > 0) {
            const std::u16string target = store.Target(number);
            kept.push_back({item, target, store.Replacement(target), store.Converts(target)});
        }
    }
    store.Clear();
    const QSignalBlocker quiet(List);
    for (const Kept& entry : kept) {
        const int number = store.Add(entry.target, entry.replacement, entry.converts);
        entry.item->setData(NumberRole, number);
        store.Select(number, entry.item->checkState() == Qt::Checked);
    }
}

// Message boxes.

bool FrmRiskCheck::Ask(const QString& question) {
    return MsgBox::Show(this, question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                        Title()) == QMessageBox::Yes;
}

void FrmRiskCheck::Warn(const QString& warning) {
    MsgBox::Show(this, warning, QMessageBox::Warning, QMessageBox::Ok, Title());
}
