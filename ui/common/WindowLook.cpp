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

namespace {

// The frame the window manager puts around a window. Before a window is
// first shown it has none yet; another window's frame tells.
QMargins FrameOf(const QWidget* window) {
    const auto margins = [](const QWidget* w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    if (const QMargins own = margins(window); !own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible())
            if (const QMargins frame = margins(other); !frame.isNull())
                return frame;
    return {};
}

// Moves a window so that its frame's top left corner is at corner. A window
// without its frame yet is placed by its inside, which the frame then
// surrounds.
void MoveFrameTo(QWidget* window, QPoint corner) {
    const bool framed = window->frameGeometry() != window->geometry();
    const QMargins frame = FrameOf(window);
    window->move(framed ? corner : corner + QPoint(frame.left(), frame.top()));
}

QSize OuterSize(const QWidget* window) {
    return window->size().grownBy(FrameOf(window));
}

// Centres a dialog with its frame over its owner's window, or over the work
// area of its screen when it has no visible owner.
void CentreOverOwner(QWidget* dialog) {
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QRect over;
    if (owner && owner->isVisible())
        over = owner->frameGeometry();
    else if (const QScreen* screen = dialog->screen())
        over = screen->availableGeometry();
    else
        return;
    const QSize outer = OuterSize(dialog);
    MoveFrameTo(dialog, over.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

// FitOnScreen; place: whether a window's place may change.
void Fit(QWidget* window, bool place) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds belongs on the screen too.
    const QMargins frame = FrameOf(window);
    window->resize(
        window->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize()));
    if (!place)
        return;
    const QSize outer = OuterSize(window);
    const QPoint corner =
        window->frameGeometry().topLeft() - (window->frameGeometry() != window->geometry()
                                                 ? QPoint()
                                                 : QPoint(frame.left(), frame.top()));
    const int x = std::clamp(corner.x(), area.left(),
                             std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(corner.y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - outer.height()));
    MoveFrameTo(window, {x, y});
}

} // namespace

void FitOnScreen(QWidget* window) {
    // A window not placed yet goes where the window manager puts it.
    Fit(window, window->testAttribute(Qt::WA_Moved));
}

namespace {

// Fits each window as it is shown, once it has its place. A dialog not
// placed yet is centred over its owner after its own show handling has run
// (a message box takes its final size there), with the frame the window
// manager will add. Menus, tooltips and other pop-ups place themselves.
class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || watched == showing_)
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog))
            return QObject::eventFilter(watched, event);
        if (!widget->inherits("QDialog")) {
            FitOnScreen(widget);
            return QObject::eventFilter(watched, event);
        }
        const bool placed = widget->testAttribute(Qt::WA_Moved);
        QObject* outer = showing_;
        showing_ = widget;
        QCoreApplication::sendEvent(widget, event);
        showing_ = outer;
        if (!placed)
            CentreOverOwner(widget);
        Fit(widget, true);
        return true;
    }

private:
    QObject* showing_ = nullptr;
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
