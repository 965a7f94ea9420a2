#include "ui/common/WindowLook.h"

#include "core/texts/Texts.h"
#include "core/texts/mGetSystemFontName.h"
#include "ui/common/QtText.h"

#include <QWidget>

namespace WindowLook {

QString Text(int id) {
    return QtText::ToQ(GetText(id));
}

QString JapaneseText(int id) {
    return QtText::ToQ(GetJapaneseText(id));
}

void ApplyFont(QWidget* window) {
    const QString name = QtText::ToQ(GetSystemFontName());
    if (name.isEmpty())
        return;
    auto apply = [&name](QWidget* widget) {
        QFont font = widget->font();
        font.setFamily(name);
        widget->setFont(font);
    };
    apply(window);
    for (QWidget* child : window->findChildren<QWidget*>())
        apply(child);
}

} // namespace WindowLook
