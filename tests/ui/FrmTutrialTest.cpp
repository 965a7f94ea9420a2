#include "ui/dialogs/FrmTutrial.h"

#include "core/texts/Texts.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(FrmTutrial, ReadOnlySelectableAndScrollableInEitherLanguage) {
    for (bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        FrmTutrial box;
        box.show();
        EXPECT_EQ(box.windowTitle(), japanese ? QStringLiteral("このソフトについて")
                                              : QStringLiteral("About This Program"));
        const std::u16string text = QtText::TextOf(box.Txt);
        EXPECT_TRUE(text.starts_with(japanese ? u"このソフトウェアは、HTMLファイル上に"
                                              : u"This program turns the characters"));
        EXPECT_TRUE(text.ends_with(japanese ? u"もご覧ください。\r\n"
                                            : u"see the help page (Ventle.html) too.\r\n"));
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
