#pragma once

#include <QColor>
#include <QCursor>
#include <QWidget>
#include <string>

class QLabel;

// A text that looks and acts like a hyperlink: always underlined, in
// LinkColor, and a click opens Links (when set) through the desktop. Tab
// reaches it, and Enter or Space then acts as a click. Until a colour is set,
// the link and back colours are the palette's, so the link stays legible in a
// dark theme too.
class LinkLabel : public QWidget {
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    QString Text() const;
    void Text(const QString& text);
    const std::u16string& Links() const { return links_; }
    void Links(const std::u16string& target) { links_ = target; }
    QColor LinkColor() const;
    void LinkColor(const QColor& color);
    QColor BackColor() const;
    void BackColor(const QColor& color);
    // 0 transparent, 1 opaque.
    short BackStyle() const { return backStyle_; }
    void BackStyle(short style);
    // 0 none, 1 fixed single.
    short BorderStyle() const { return borderStyle_; }
    void BorderStyle(short style);
    bool Enabled() const { return isEnabled(); }
    void Enabled(bool enabled) { setEnabled(enabled); }
    QFont Font() const;
    void Font(const QFont& font);
    // 0 is the default pointer; any other value shows MouseIcon, or the
    // pointing hand when no icon is set.
    short MousePointer() const { return mousePointer_; }
    void MousePointer(short pointer);
    QCursor MouseIcon() const { return mouseIcon_; }
    void MouseIcon(const QCursor& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void LinkClicked(bool& Cancel);
    void Click();
    void DblClick();
    // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt; position in pixels.
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnClick();
    void UpdateLook();

    QLabel* label_;
    std::u16string links_;
    QColor linkColor_; // invalid: the palette's
    QColor backColor_;
    short backStyle_ = 1;
    short borderStyle_ = 0;
    short mousePointer_ = 0;
    QCursor mouseIcon_;
};
