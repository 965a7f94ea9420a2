#include "agent/FrmAgent.h"
#include "core/settings/Settings.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/Frmver.h"
#include "ui/common/LinkLabel.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/dialogs/FrmOCRCfg.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/dialogs/FrmTutrial.h"
#include "ui/filetools/FrmFileEncrypt.h"
#include "ui/filetools/FrmRemoveMailtoLink.h"
#include "ui/mailtag/FrmCreMA.h"
#include "ui/mailtag/FrmMailAddr.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/DlgAddRiskCheck.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>

// Every window in both languages: saved as PNGs for a person to look at, and
// checked for texts that do not fit their controls.
namespace {

// What the control needs to show its whole text in its own font.
QSize NeededSize(QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A wrapping label needs the height of its lines at the width it has.
        if (label->wordWrap())
            return {label->width(), label->heightForWidth(label->width())};
        const QSize text = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
        const int frame = 2 * (label->frameWidth() + label->margin());
        return text + QSize(frame, frame);
    }
    auto* button = qobject_cast<QAbstractButton*>(widget);
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        return style->sizeFromContents(QStyle::CT_PushButton, &option, text, push);
    }
    const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
    const int indicatorWidth = style->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, widget);
    const int indicatorHeight = style->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr, widget);
    const int spacing = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                 : QStyle::PM_CheckBoxLabelSpacing,
                                           nullptr, widget);
    return {indicatorWidth + spacing + text.width(), std::max(indicatorHeight, text.height())};
}

QString TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return static_cast<QAbstractButton*>(widget)->text();
}

// The controls whose text is cut, with what they have and what they need.
std::vector<std::string> ClippedTexts(QWidget* window) {
    std::vector<std::string> clipped;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool textControl =
            qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QRadioButton*>(widget) || qobject_cast<QPushButton*>(widget);
        if (!textControl || !widget->isVisible() || TextOf(widget).trimmed().isEmpty())
            continue;
        const QSize needed = NeededSize(widget);
        if (widget->width() < needed.width() || widget->height() < needed.height())
            clipped.push_back(QStringLiteral("%1 \"%2\": %3x%4, needs %5x%6")
                                  .arg(widget->objectName(), TextOf(widget))
                                  .arg(widget->width())
                                  .arg(widget->height())
                                  .arg(needed.width())
                                  .arg(needed.height())
                                  .toStdString());
    }
    return clipped;
}

// The controls that lie, wholly or in part, outside the screen's work area.
std::vector<std::string> ControlsOffScreen(QWidget* window) {
    const QRect screen = window->screen()->availableGeometry();
    std::vector<std::string> off;
    auto check = [&](QWidget* widget) {
        const QRect place(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        if (widget->isVisible() && !screen.contains(place))
            off.push_back(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                              .arg(widget->objectName().isEmpty()
                                       ? QString::fromLatin1(widget->metaObject()->className())
                                       : widget->objectName())
                              .arg(place.x())
                              .arg(place.y())
                              .arg(place.width())
                              .arg(place.height())
                              .arg(screen.width())
                              .arg(screen.height())
                              .toStdString());
    };
    check(window);
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (!widget->isWindow())
            check(widget);
    return off;
}

// Links drawn in a colour of their own are not legible in every theme.
std::vector<std::string> LinksNotInThePaletteColour(QWidget* window) {
    std::vector<std::string> wrong;
    for (LinkLabel* link : window->findChildren<LinkLabel*>()) {
        const QColor expected = link->palette().color(QPalette::Link);
        for (QLabel* label : link->findChildren<QLabel*>())
            if (label->palette().color(QPalette::WindowText) != expected)
                wrong.push_back(link->objectName().toStdString() + " is drawn in " +
                                label->palette().color(QPalette::WindowText).name().toStdString());
    }
    return wrong;
}

bool HoldsJapanese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff) ||
               (u >= 0xff00 && u <= 0xffef);
    });
}

// Every text the window shows: its title, its captions, the entries of its
// lists and the contents of boxes the user cannot type into.
std::vector<std::pair<QString, QString>> ShownTexts(QWidget* window) {
    std::vector<std::pair<QString, QString>> shown{
        {QStringLiteral("title"), window->windowTitle()}};
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const QString name = widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName();
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown.emplace_back(name, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown.emplace_back(name, button->text());
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                shown.emplace_back(name, combo->itemText(i));
        else if (auto* list = qobject_cast<QListWidget*>(widget))
            for (int i = 0; i < list->count(); ++i)
                shown.emplace_back(name, list->item(i)->text());
        else if (auto* box = qobject_cast<QPlainTextEdit*>(widget); box && box->isReadOnly())
            shown.emplace_back(name, box->toPlainText());
    }
    return shown;
}

std::vector<std::string> JapaneseInEnglishMode(QWidget* window) {
    std::vector<std::string> japanese;
    if (IsJapanese())
        return japanese;
    for (const auto& [name, text] : ShownTexts(window))
        if (HoldsJapanese(text))
            japanese.push_back(QStringLiteral("%1 shows \"%2\"").arg(name, text).toStdString());
    return japanese;
}

// The access key of a caption ("&Open", "開く(&O)"), or none.
QChar AccessKey(const QString& text) {
    for (qsizetype at = text.indexOf(u'&'); at >= 0 && at + 1 < text.size();
         at = text.indexOf(u'&', at + 2))
        if (text[at + 1] != u'&')
            return text[at + 1].toUpper();
    return {};
}

// Access keys that two visible controls of the window share.
std::vector<std::string> SharedAccessKeys(QWidget* window) {
    std::map<QChar, QString> owners;
    std::vector<std::string> shared;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool captioned =
            qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget);
        if (!captioned || !widget->isVisible())
            continue;
        const QString text = TextOf(widget);
        const QChar key = AccessKey(text);
        if (key.isNull())
            continue;
        if (const auto [owner, added] = owners.emplace(key, text); !added)
            shared.push_back(QStringLiteral("\"%1\" and \"%2\" share %3")
                                 .arg(owner->second, text, key)
                                 .toStdString());
    }
    return shared;
}

// The relative luminance of a colour, as contrast is measured.
double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The captions drawn in nearly the colour behind them, as the picture shows
// them: in each control's rectangle the commonest colour is the background,
// and the text is the colour that stands out most against it.
std::vector<std::string> IllegibleTexts(QWidget* window, const QImage& picture) {
    std::vector<std::string> illegible;
    const qreal scale = picture.devicePixelRatio();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool captioned =
            qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget);
        // Greyed captions are meant to stand back.
        if (!captioned || !widget->isVisible() || !widget->isEnabled() ||
            TextOf(widget).trimmed().isEmpty())
            continue;
        const QRect place(widget->mapTo(window, QPoint(0, 0)) * scale, widget->size() * scale);
        std::map<QRgb, int> counts;
        for (int y = place.top(); y <= place.bottom() && y < picture.height(); ++y)
            for (int x = place.left(); x <= place.right() && x < picture.width(); ++x)
                ++counts[picture.pixel(x, y) | 0xff000000u];
        if (counts.empty())
            continue;
        const QRgb background =
            std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        const double back = Luminance(background);
        double ratio = 1;
        for (const auto& [colour, count] : counts) {
            const double l = Luminance(colour);
            ratio = std::max(ratio, (std::max(back, l) + 0.05) / (std::min(back, l) + 0.05));
        }
        if (ratio < 2.5)
            illegible.push_back(QStringLiteral("%1 \"%2\": contrast %3 on %4")
                                    .arg(widget->objectName(), TextOf(widget))
                                    .arg(ratio, 0, 'f', 2)
                                    .arg(QColor(background).name())
                                    .toStdString());
    }
    return illegible;
}

// Pictures are named after the language, the palette and the scale they were taken in.
QString GalleryFile(const QString& name) {
    QDir().mkpath(QStringLiteral(VENTLE_GALLERY_DIR));
    QString look = IsJapanese() ? QStringLiteral("ja") : QStringLiteral("en");
    if (QApplication::palette().color(QPalette::Window).lightness() < 128)
        look += QStringLiteral("-dark");
    if (qApp->devicePixelRatio() != 1.0)
        look += QStringLiteral("-x%1").arg(qApp->devicePixelRatio());
    return QStringLiteral(VENTLE_GALLERY_DIR "/%1-%2.png").arg(name, look);
}

void Photograph(QWidget* window, const QString& name) {
    window->show();
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    ASSERT_TRUE(picture.save(GalleryFile(name))) << name.toStdString();
    const std::string where =
        name.toStdString() + " (" + QFileInfo(GalleryFile(name)).baseName().toStdString() + "): ";
    for (const std::string& problem : ClippedTexts(window))
        ADD_FAILURE() << where << problem;
    for (const std::string& problem : ControlsOffScreen(window))
        ADD_FAILURE() << where << problem;
    for (const std::string& problem : LinksNotInThePaletteColour(window))
        ADD_FAILURE() << where << problem;
    for (const std::string& problem : JapaneseInEnglishMode(window))
        ADD_FAILURE() << where << problem;
    for (const std::string& problem : SharedAccessKeys(window))
        ADD_FAILURE() << where << problem;
    for (const std::string& problem : IllegibleTexts(window, picture.toImage()))
        ADD_FAILURE() << where << problem;
}

// A dark theme as a desktop might set it.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::LinkVisited, QColor(0xc5, 0x8a, 0xf9));
    dark.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ToolTipText, QColor(0xe0, 0xe0, 0xe0));
    return dark;
}

// A menu opened over its window, so its items are in the picture too.
void PhotographMenu(QMenu* menu, const QString& name) {
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    ASSERT_TRUE(menu->grab().save(GalleryFile(name)));
    EXPECT_GE(menu->width(), menu->sizeHint().width()) << name.toStdString();
    std::map<QChar, QString> keys;
    for (const QAction* action : menu->actions()) {
        EXPECT_FALSE(!IsJapanese() && HoldsJapanese(action->text()))
            << name.toStdString() << ": " << action->text().toStdString();
        const QChar key = AccessKey(action->text());
        if (!key.isNull() && !keys.emplace(key, action->text()).second)
            ADD_FAILURE() << name.toStdString() << ": \"" << keys[key].toStdString() << "\" and \""
                          << action->text().toStdString() << "\" share a key";
    }
    menu->hide();
}

// In each language, in the desktop's light palette and in a dark one.
class GalleryTest : public testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        SetIsJapanese(std::get<0>(GetParam()));
        if (std::get<1>(GetParam()))
            QApplication::setPalette(DarkPalette());
    }
    void TearDown() override { QApplication::setPalette(QPalette()); }

    coretest::TemporarySettings settings;
};

TEST(GalleryFont, TheJapaneseFontIsInstalled) {
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("IPAGothic")) ||
                families.contains(QStringLiteral("IPAPGothic")))
        << "install fonts-ipafont-gothic (scripts/setup does)";
}

TEST_P(GalleryTest, MainWindow) {
    FrmMain frm;
    Photograph(&frm, QStringLiteral("FrmMain"));
    // At work, as the software centres show it (resources/screenshots).
    frm.Text1->setPlainText(IsJapanese() ? QStringLiteral("お問い合わせ: info@example.jp")
                                         : QStringLiteral("Write to info@example.jp"));
    frm.Cmd[0]->click();
    Photograph(&frm, QStringLiteral("FrmMain-Converted"));
    for (QMenu* menu : {frm.MFile, frm.MEdit, frm.MHtml, frm.MConfig, frm.Mhelp})
        PhotographMenu(menu, QStringLiteral("FrmMain-") + menu->objectName());
    // The no-script frame in place of the converted text.
    frm.Combo->setCurrentIndex(3);
    frm.CmdNoScript->click();
    Photograph(&frm, QStringLiteral("FrmMain-NoScriptFrame"));
}

TEST_P(GalleryTest, DetailedMailTagDialog) {
    FrmMailAddr dlg;
    Photograph(&dlg, QStringLiteral("FrmMailAddr"));
}

// The wizard has fixed Japanese texts; every page it can show, each style picture.
TEST_P(GalleryTest, MailTagWizard) {
    FrmCreMA wizard;
    auto next = [&wizard] { wizard.Cmd[1]->click(); };
    auto shoot = [&wizard](const QString& page) {
        Photograph(&wizard, QStringLiteral("FrmCreMA-") + page);
    };
    shoot(QStringLiteral("0"));
    next();
    wizard.Opt01[1]->setChecked(true);
    wizard.Txt[1]->setText(QStringLiteral("a/b.htm"));
    next(); // refused: the reason shows on the page
    shoot(QStringLiteral("1"));
    wizard.Opt01[0]->setChecked(true);
    next();
    wizard.Txt02->setText(QStringLiteral("info@example.jp"));
    shoot(QStringLiteral("2"));
    next();
    wizard.Combo->setCurrentIndex(4);
    shoot(QStringLiteral("3"));
    next();
    for (int style = 0; style < 3; ++style) {
        wizard.Opt03[style]->setChecked(true);
        shoot(QStringLiteral("4-%1").arg(style));
    }
    next();
    wizard.Txt04->setPlainText(IsJapanese() ? QStringLiteral("お問い合わせは<b>こちら</b>")
                                            : QStringLiteral("Write to <b>us</b>"));
    shoot(QStringLiteral("5"));
    next();
    shoot(QStringLiteral("6"));
    next();
    wizard.Cmd07[0]->click();
    shoot(QStringLiteral("8"));
}

TEST_P(GalleryTest, AgentNotice) {
    FakeDesktop desktop;
    FrmAgent agent(desktop);
    agent.ShowNotice(); // slid up into the work area
    Photograph(&agent, QStringLiteral("FrmAgent"));
    agent.ShowNoTrayNotice();
    Photograph(&agent, QStringLiteral("FrmAgent-NoTray"));
}

TEST_P(GalleryTest, GeneralSettings) {
    FakeDesktop desktop;
    FrmSetting dlg(nullptr, &desktop);
    Photograph(&dlg, QStringLiteral("FrmSetting"));
}

TEST_P(GalleryTest, FileToolDialogs) {
    FrmFileEncrypt encrypt;
    Photograph(&encrypt, QStringLiteral("FrmFileEncrypt"));
    FrmRemoveMailtoLink removal;
    Photograph(&removal, QStringLiteral("FrmRemoveMailtoLink"));
}

TEST_P(GalleryTest, Launcher) {
    WriteSetting(Keys::Language, IsJapanese() ? u"0" : u"1");
    FrmMenu launcher;
    Photograph(&launcher, QStringLiteral("FrmMenu"));
    launcher.List->setCurrentRow(FrmMenu::MailTag);
    Photograph(&launcher, QStringLiteral("FrmMenu-MailTag"));
}

TEST_P(GalleryTest, OcrSettings) {
    FrmOCRCfg settings;
    settings.ListChars->setCurrentRow(0);
    Photograph(&settings, QStringLiteral("FrmOCRCfg"));
}

TEST_P(GalleryTest, Tutorial) {
    FrmTutrial tutorial;
    Photograph(&tutorial, QStringLiteral("FrmTutrial"));
}

TEST_P(GalleryTest, AboutBox) {
    Frmver box;
    Photograph(&box, QStringLiteral("Frmver"));
}

// Every page of the risk checker, walked through as a user would.
TEST_P(GalleryTest, RiskChecker) {
    coretest::TempFolder folder;
    coretest::WriteBytes(folder.File("page.html"), "<p>a@example.com</p>");
    coretest::WriteBytes(folder.File("empty.html"), "<p></p>");
    FrmRiskCheck frm;
    const auto page = [&] { return QStringLiteral("FrmRiskCheck-%1").arg(frm.CurrentPage()); };
    Photograph(&frm, page());
    frm.Cmd[1]->click();
    frm.TxtFileName->setText(QString::fromStdString(folder.File("empty.html")));
    Photograph(&frm, page());
    frm.Cmd[1]->click();
    Photograph(&frm, page());
    frm.Cmd[0]->click();
    frm.TxtFileName->setText(QString::fromStdString(folder.File("page.html")));
    frm.TxtSaveName->setText(QStringLiteral("out.html"));
    frm.TxtSavePath->setText(QString::fromStdString(folder.Path().string()));
    frm.Chk05->setChecked(false);
    for (int expected : {3, 4, 5, 6, 8}) {
        frm.Cmd[1]->click();
        ASSERT_EQ(frm.CurrentPage(), expected);
        Photograph(&frm, page());
    }
}

TEST_P(GalleryTest, RiskCheckerItemDialog) {
    DlgAddRiskCheck dlg;
    Photograph(&dlg, QStringLiteral("DlgAddRiskCheck"));
}

INSTANTIATE_TEST_SUITE_P(Looks, GalleryTest, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Japanese" : "English") +
                                    (std::get<1>(info.param) ? "Dark" : "Light");
                         });

} // namespace
