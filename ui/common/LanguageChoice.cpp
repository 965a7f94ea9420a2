#include "ui/common/LanguageChoice.h"

#include "core/settings/Settings.h"
#include "core/texts/Texts.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLook.h"

#include <QComboBox>

namespace LanguageChoice {

void Fill(QComboBox* list) {
    list->clear();
    list->addItems({WindowLook::Text(1220), WindowLook::Text(1221)});
    list->setCurrentIndex(IsJapanese() ? 0 : 1);
}

void Choose(QWidget* owner, bool japanese) {
    if (japanese == IsJapanese())
        return;
    WriteSetting(Keys::Language, japanese ? u"0" : u"1");
    SetIsJapanese(japanese);
    MsgBox::Show(owner, WindowLook::Lines(358), QMessageBox::Information);
}

} // namespace LanguageChoice
