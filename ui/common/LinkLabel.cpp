#include "ui/common/LinkLabel.h"

#include "core/desktop/Desktop.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

int ButtonCode(Qt::MouseButtons buttons) {
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) |
           (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
           (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

// The inner label, which shows where the keyboard is when its link has it.
class LinkText : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!parentWidget()->hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.backgroundColor = palette().color(QPalette::Window);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

} // namespace

LinkLabel::LinkLabel(QWidget* parent)
    : QWidget(parent), label_(new LinkText(QStringLiteral("Label1"), this)) {
    setFocusPolicy(Qt::StrongFocus);
    label_->move(0, 0);
    label_->installEventFilter(this);
    UpdateLook();
    resize(label_->sizeHint());
}

QString LinkLabel::Text() const {
    return label_->text();
}

void LinkLabel::Text(const QString& text) {
    label_->setText(text);
    setAccessibleName(text);
    updateGeometry();
}

QColor LinkLabel::LinkColor() const {
    return linkColor_.isValid() ? linkColor_ : palette().color(QPalette::Link);
}

QColor LinkLabel::BackColor() const {
    return backColor_.isValid() ? backColor_ : palette().color(QPalette::Button);
}

void LinkLabel::LinkColor(const QColor& color) {
    linkColor_ = color;
    UpdateLook();
}

void LinkLabel::BackColor(const QColor& color) {
    backColor_ = color;
    UpdateLook();
}

void LinkLabel::BackStyle(short style) {
    backStyle_ = style;
    UpdateLook();
}

void LinkLabel::BorderStyle(short style) {
    borderStyle_ = style;
    UpdateLook();
}

QFont LinkLabel::Font() const {
    return label_->font();
}

void LinkLabel::Font(const QFont& font) {
    setFont(font);
    UpdateLook();
}

void LinkLabel::MousePointer(short pointer) {
    mousePointer_ = pointer;
    UpdateLook();
}

void LinkLabel::MouseIcon(const QCursor& icon) {
    mouseIcon_ = icon;
    UpdateLook();
}

void LinkLabel::UpdateLook() {
    QFont f = font();
    f.setUnderline(true);
    label_->setFont(f);
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, LinkColor());
    p.setColor(QPalette::Window, BackColor());
    label_->setPalette(p);
    label_->setAutoFillBackground(backStyle_ == 1);
    label_->setFrameShape(borderStyle_ == 1 ? QFrame::Box : QFrame::NoFrame);
    if (mousePointer_ == 0)
        label_->unsetCursor();
    else
        label_->setCursor(mouseIcon_.pixmap().isNull() ? QCursor(Qt::PointingHandCursor)
                                                       : mouseIcon_);
}

QSize LinkLabel::sizeHint() const {
    return label_->sizeHint();
}
QSize LinkLabel::minimumSizeHint() const {
    return label_->minimumSizeHint();
}

void LinkLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label_->resize(size());
}

void LinkLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        UpdateLook();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        OnClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    label_->update();
}

void LinkLabel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    label_->update();
}

void LinkLabel::OnClick() {
    if (!links_.empty()) {
        // The desktop watches the browser for a moment, handling events, so
        // the window may be closed before it answers.
        const QPointer<LinkLabel> self(this);
        const bool opened = Desktop::Current().OpenDocument(links_);
        if (!self)
            return;
        if (!opened)
            MsgBox::Show(window(), WindowLook::Text(107).arg(QtText::ToQ(links_)),
                         QMessageBox::Warning);
    }
    bool cancel = false;
    emit LinkClicked(cancel);
    if (!cancel)
        emit Click();
}

bool LinkLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != label_ || !isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button =
            ButtonCode(event->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button());
        const int shift = ShiftCode(mouse->modifiers());
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress)
            emit MouseDown(button, shift, at.x(), at.y());
        else if (event->type() == QEvent::MouseMove)
            emit MouseMove(button, shift, at.x(), at.y());
        else {
            emit MouseUp(button, shift, at.x(), at.y());
            if (mouse->button() == Qt::LeftButton && label_->rect().contains(at))
                OnClick();
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
