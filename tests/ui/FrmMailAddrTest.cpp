#include "ui/mailtag/FrmMailAddr.h"

#include "ModalDialog.h"
#include "UiTest.h"
#include "core/texts/Texts.h"
#include "ui/mailtag/MailTag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TagCase {
    const char* name;
    const char16_t* address;
    const char16_t* linkText;
    bool showAddress;
    const char16_t* style;
    const char16_t* tag;
};

void PrintTo(const TagCase& c, std::ostream* out) {
    *out << c.name;
}

class FrmMailAddrTest : public testing::TestWithParam<TagCase> {
protected:
    void SetUp() override { dlg.show(); }

    void Type(QLineEdit* box, const char16_t* text) {
        QTest::keyClicks(box, QString::fromUtf16(text));
    }

    FrmMailAddr dlg;
};

TEST_F(FrmMailAddrTest, ContinueFollowsCanContinue) {
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled());
    EXPECT_FALSE(dlg.Chk[0]->isChecked());
    Type(dlg.txtSendAddr, u"a@b.jp");
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled());
    Click(dlg.Chk[0]);
    EXPECT_TRUE(dlg.Cmd[0]->isEnabled());
    EXPECT_FALSE(dlg.txtShowText->isEnabled());
    Click(dlg.Chk[0]);
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled());
    EXPECT_TRUE(dlg.txtShowText->isEnabled());
    Type(dlg.txtShowText, u"x");
    EXPECT_TRUE(dlg.Cmd[0]->isEnabled());
    dlg.txtSendAddr->clear();
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled());
}

TEST_P(FrmMailAddrTest, ContinueBuildsTheRawTag) {
    const TagCase& c = GetParam();
    Type(dlg.txtSendAddr, c.address);
    Type(dlg.txtShowText, c.linkText);
    if (c.showAddress)
        Click(dlg.Chk[0]);
    Type(dlg.txtStyle, c.style);
    Click(dlg.Cmd[0]);
    EXPECT_EQ(dlg.MailTag(), std::u16string(c.tag));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrmMailAddrTest,
    testing::Values(TagCase{"LinkText", u"a@b.jp", u"Mail me", false, u"",
                            u"<a href=\"mailto:a@b.jp\">Mail me</a>"},
                    TagCase{"AddressShownTextIgnored", u"a@b.jp", u"ignored", true, u"",
                            u"<a href=\"mailto:a@b.jp\">a@b.jp</a>"},
                    TagCase{"StyleAfterMailto", u"a@b.jp", u"", true, u"mail",
                            u"<a href=\"mailto:a@b.jp\" class=\"mail\">a@b.jp</a>"},
                    TagCase{"RawQuotesAndBlanks", u"a\"b@c.jp ", u" <&> ", false,
                            u"x\" onclick=\"y",
                            u"<a href=\"mailto:a\"b@c.jp \" class=\"x\" onclick=\"y\"> <&> </a>"}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST_F(FrmMailAddrTest, CancelAndTheCloseBoxGiveAnEmptyTag) {
    Type(dlg.txtSendAddr, u"a@b.jp");
    Type(dlg.txtShowText, u"x");
    Click(dlg.Cmd[1]);
    EXPECT_EQ(dlg.MailTag(), u"");
    EXPECT_FALSE(dlg.isVisible());

    // After a Continue, the close box still cancels: the close is refused and
    // the dialog hides.
    dlg.show();
    Click(dlg.Cmd[0]);
    ASSERT_NE(dlg.MailTag(), u"");
    dlg.show();
    EXPECT_FALSE(dlg.close());
    EXPECT_EQ(dlg.MailTag(), u"");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(FrmMailAddrTest, EscapeDoesNotCancel) {
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
}

// Every caption, title first, in the order the dialog shows them.
QStringList Captions(const FrmMailAddr& dlg) {
    return {dlg.windowTitle(),  dlg.Lbl[0]->text(), dlg.Lbl[1]->text(), dlg.Chk[0]->text(),
            dlg.Lbl[2]->text(), dlg.Cmd[0]->text(), dlg.Cmd[1]->text()};
}

TEST(FrmMailAddrLanguage, CaptionsFollowTheLanguage) {
    const bool before = IsJapanese();
    SetIsJapanese(false);
    {
        FrmMailAddr dlg;
        EXPECT_EQ(Captions(dlg), QStringList({"Detailed Send-Mail Tag",
                                              "Send &To:", "Link Te&xt:", "&Show the Address",
                                              "St&yle Class:", "C&ontinue", "&Cancel"}));
    }
    SetIsJapanese(true);
    {
        FrmMailAddr dlg;
        EXPECT_EQ(Captions(dlg), QStringList({QString::fromUtf8("詳細な指定を行ったメール送信タグ"),
                                              QString::fromUtf8("送信先(&T):"),
                                              QString::fromUtf8("リンクに表示するテキスト(&X):"),
                                              QString::fromUtf8("送信先を表示する(&S)"),
                                              QString::fromUtf8("表示に適用するスタイル名(&Y):"),
                                              QString::fromUtf8("続行(&O)"),
                                              QString::fromUtf8("キャンセル(&C)")}));
        // The access keys still reach their boxes.
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(dlg.txtStyle->hasFocus());
    }
    SetIsJapanese(before);
}

TEST(MailTagTest, ModalRunReturnsTheTag) {
    FrmMailAddr dlg;
    ModalAnswer<FrmMailAddr> answer([](FrmMailAddr& shown) {
        QTest::keyClicks(shown.txtSendAddr, QStringLiteral("a@b.jp"));
        Click(shown.Chk[0]);
        shown.Cmd[0]->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(dlg.MailTag(), u"<a href=\"mailto:a@b.jp\">a@b.jp</a>");
}

} // namespace
