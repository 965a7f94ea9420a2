#include "ui/common/WindowLook.h"

#include "core/texts/Texts.h"
#include "core/texts/mGetSystemFontName.h"
#include "ui/common/QtText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace WindowLook {

QString ArrayName(const char* base, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index);
}

QString Text(int id) {
    return QtText::ToQ(GetText(id));
}

QString Lines(int id) {
    return QtText::ToEdit(GetText(id));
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

void EndWithButtons(QVBoxLayout* layout, std::initializer_list<QPushButton*> buttons,
                    QWidget* left) {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("Lin"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addWidget(line);
    layout->addLayout(row);
}

void UseQtTexts() {
    static QTranslator* qtTexts = nullptr;
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    // Qt's texts are English already.
    if (!IsJapanese())
        return;
    auto* translator = new QTranslator;
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    qtTexts = translator;
}

void FitOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds belongs on the screen too.
    const QSize frame = window->frameGeometry().size() - window->size();
    window->resize(window->size().boundedTo(area.size() - frame).expandedTo(window->minimumSize()));
    const QSize outer = window->size() + frame;
    const int x = std::clamp(window->x(), area.left(),
                             std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(window->y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - outer.height()));
    window->move(x, y);
}

namespace {

// Fits each window as it is shown; menus, tooltips and other pop-ups place themselves.
class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                FitOnScreen(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeepWindowsOnScreen() {
    static OnScreenKeeper* keeper = nullptr;
    if (!keeper) {
        keeper = new OnScreenKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}

} // namespace WindowLook
