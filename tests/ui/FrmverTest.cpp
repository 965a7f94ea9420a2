#include "ui/common/Frmver.h"

#include "ModalDialog.h"
#include "UiTest.h"
#include "core/texts/Texts.h"
#include "tests/support/FakeDesktop.h"
#include "ui/common/LinkLabel.h"
#include "ui/common/MGetOSVersion.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"
#include "ui/main/FrmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using MGetOSVersion::WindowsVersion;

WindowsVersion NT(uint32_t major, uint32_t minor, uint32_t build, uint32_t productType = 1) {
    WindowsVersion v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.productType = productType;
    return v;
}

struct OSCase {
    const char* name;
    WindowsVersion version;
    const char16_t* description;
};

void PrintTo(const OSCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsNames : public testing::TestWithParam<OSCase> {};

TEST_P(WindowsNames, FollowTheNamingRules) {
    EXPECT_EQ(MGetOSVersion::DescribeWindows(GetParam().version),
              std::u16string(GetParam().description));
}

WindowsVersion With(WindowsVersion v, auto change) {
    change(v);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsNames,
    testing::Values(
        OSCase{"XPProSP3", With(NT(5, 1, 2600), [](auto& v) { v.servicePack = u"Service Pack 3"; }),
               u"Windows XP Professional (Service Pack 3) Build: 2600"},
        OSCase{"Seven64From32",
               With(NT(6, 1, 7601),
                    [](auto& v) {
                        v.wow64 = true;
                        v.productInfo = 1;
                        v.servicePack = std::u16string(u"Service Pack 1\0junk", 19);
                    }),
               u"Windows 7 Ultimate x64 Edition (Service Pack 1) Build: 7601"},
        OSCase{"XPHome", With(NT(5, 1, 2600), [](auto& v) { v.suiteMask = 0x200; }),
               u"Windows XP Home Edition Build: 2600"},
        OSCase{"Server2003R2x64",
               With(NT(5, 2, 3790, 3),
                    [](auto& v) {
                        v.serverR2 = 1;
                        v.processorArchitecture = 9;
                        v.suiteMask = 0x80 | 0x2;
                    }),
               u"Windows Server 2003 R2 Datacenter x64 Edition Build: 3790"},
        OSCase{"Server2003EnterpriseBeforeDatacenter32",
               With(NT(5, 2, 3790, 3), [](auto& v) { v.suiteMask = 0x80 | 0x2; }),
               u"Windows Server 2003 Enterprise Edition Build: 3790"},
        OSCase{"Server2008", With(NT(6, 0, 6002, 3), [](auto& v) { v.productInfo = 7; }),
               u"Windows Server 2008 Standard Edition Build: 6002"},
        OSCase{"Server2008R2From32",
               With(NT(6, 1, 7600, 3),
                    [](auto& v) {
                        v.productInfo = 10;
                        v.wow64 = true;
                    }),
               u"Windows Server 2008 R2 Enterprise x64 Edition Build: 7600"},
        OSCase{"VistaUnknownProduct", With(NT(6, 0, 6000), [](auto& v) { v.productInfo = 99; }),
               u"Windows 2008 later Build: 6000"},
        OSCase{"Eight", NT(6, 2, 9200), u"Windows 7 Later Build: 9200"},
        OSCase{"Ten", NT(10, 0, 19045), u"Windows Vista later Build: 19045"},
        OSCase{"NT4Server", With(NT(4, 0, 1381, 3), [](auto& v) { v.suiteMask = 0x10; }),
               u"Windows NT Server 4.00 Terminal Server Edition Build: 1381"},
        OSCase{"NT351NoExtended", With(NT(3, 51, 1057), [](auto& v) { v.extendedQuery = false; }),
               u"Windows NT Build: 1057"},
        OSCase{"NT4MinorTen", NT(4, 10, 1), u"Windows NT Workstation 4.10 Build: 1"},
        OSCase{"Win95OSR21",
               With(NT(4, 0, 0x04000000 | 1212),
                    [](auto& v) {
                        v.platform = 1;
                        v.servicePack = u" b";
                    }),
               u"Windows 95 (OSR 2.1) Build: 1212"},
        OSCase{"Win98SE", With(NT(4, 10, 2222), [](auto& v) { v.platform = 1; }),
               u"Windows 98 Second Edition Build: 2222"},
        OSCase{"OtherPlatform", With(NT(5, 1, 1), [](auto& v) { v.platform = 3; }), u""}),
    [](const testing::TestParamInfo<OSCase>& info) { return std::string(info.param.name); });

TEST(LinuxDescription, PrettyNameAndKernel) {
    EXPECT_EQ(
        MGetOSVersion::DescribeLinux("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux "
                                     "12 (bookworm)\"\n",
                                     "6.1.0-18-amd64"),
        u"Debian GNU/Linux 12 (bookworm) Build: 6.1.0-18-amd64");
    EXPECT_EQ(MGetOSVersion::DescribeLinux("NAME=Arch\n", "6.7"), u"Arch Build: 6.7");
    EXPECT_EQ(MGetOSVersion::DescribeLinux("", ""), u"");
    EXPECT_FALSE(MGetOSVersion::GetOSDescription().empty());
}

TEST(FrmverTest, ProductLineHasATwoDigitMinor) {
    EXPECT_EQ(Frmver::ProductLine(3, 4, 309), u"Ventlecraft Pro\r\nVersion 3.04 (Build: 309)");
    EXPECT_EQ(Frmver::ProductLine(3, 10, 1), u"Ventlecraft Pro\r\nVersion 3.10 (Build: 1)");
}

TEST(FrmverTest, TextsLinksAndOK) {
    SetIsJapanese(false);
    FakeDesktop desktop;
    const std::vector<std::u16string>& opened = desktop.opened;
    Frmver box;
    box.show();
    EXPECT_EQ(box.windowTitle(), WindowLook::Text(100));
    EXPECT_EQ(box.Cmd->text(), WindowLook::Text(80));
    EXPECT_EQ(box.Lbl[0]->text(), QStringLiteral("Ventlecraft Pro\nVersion 3.04 (Build: 309)"));
    EXPECT_FALSE(box.LblOS->text().isEmpty());
    EXPECT_FALSE(box.Image->pixmap().isNull());
    QTest::mouseClick(box.LinkLabel2->findChild<QLabel*>(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind(u"mailto:", 0), 0u);
    Click(box.Cmd);
    EXPECT_FALSE(box.isVisible());
}

// The links are reached with Tab like the button, and Enter or Space opens
// the one that has the keyboard, leaving the box open.
TEST(FrmverTest, TabReachesTheLinksAndEnterOrSpaceOpensThem) {
    FakeDesktop desktop;
    Frmver box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    const auto tabTo = [&box](QWidget* target) {
        for (int i = 0; i < 5 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box,
                            Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(box.LinkLabel1));
    QTest::keyClick(box.LinkLabel1, Qt::Key_Return);
    ASSERT_TRUE(tabTo(box.LinkLabel2));
    QTest::keyClick(box.LinkLabel2, Qt::Key_Space);
    EXPECT_EQ(desktop.opened,
              (std::vector<std::u16string>{u"https://ventlecraft.example.org/",
                                           u"mailto:support@ventlecraft.example.org"}));
    EXPECT_TRUE(box.isVisible());
    ASSERT_TRUE(tabTo(box.Cmd));
}

TEST(FrmverTest, ALinkTheBrowserDoesNotOpenIsReportedWithItsAddress) {
    SetIsJapanese(false);
    Presets::Clear();
    FakeDesktop desktop;
    desktop.opens = false;
    Frmver box;
    box.show();
    QTest::mouseClick(box.LinkLabel1->findChild<QLabel*>(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(Boxes()[0].text, WindowLook::Text(107).arg(QtText::ToQ(desktop.opened.at(0))));
    EXPECT_TRUE(box.isVisible());
}

TEST(FrmverTest, TheHelpMenuOpensItModal) {
    FrmMain frm;
    frm.show();
    ASSERT_TRUE(frm.CHelp[3]->isEnabled());
    ModalAnswer<Frmver> answer([](Frmver& box) { box.Cmd->click(); });
    frm.CHelp[3]->trigger();
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(answer.TimedOut());
}

} // namespace
