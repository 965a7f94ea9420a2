#include "ui/dialogs/FrmTutrial.h"

#include "core/texts/Texts.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(FrmTutrial, JapaneseReadOnlySelectableAndScrollableInEitherLanguage) {
    for (bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        FrmTutrial box;
        box.show();
        EXPECT_EQ(box.windowTitle(), QStringLiteral("このソフトについて"));
        const std::u16string text = QtText::TextOf(box.Txt);
        EXPECT_TRUE(text.starts_with(u"このソフトウェアは、HTMLファイル上に"));
        EXPECT_TRUE(text.ends_with(u"もご覧ください。\r\n"));
        // Eleven lines, each ended by a line break.
        std::size_t breaks = 0;
        for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
             at = text.find(u"\r\n", at + 2))
            ++breaks;
        EXPECT_EQ(breaks, 11u);

        QTest::keyClicks(box.Txt, QStringLiteral("x"));
        EXPECT_EQ(QtText::TextOf(box.Txt), text);
        box.Txt->selectAll();
        EXPECT_TRUE(box.Txt->textCursor().hasSelection());
        EXPECT_EQ(box.Txt->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
    }
    SetIsJapanese(true);
}

} // namespace
