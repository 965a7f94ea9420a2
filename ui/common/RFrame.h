#pragma once

#include <QChar>
#include <QColor>
#include <QGroupBox>
#include <QPalette>

// A captioned group frame drawn in the desktop's style. The character after
// the first "&" of the caption is the frame's access key, which moves the
// focus into the frame.
class RFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit RFrame(const QString& name, QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void Caption(const QString& caption) { setTitle(caption); }
    // The access key of the caption, or a null character when it has none.
    QChar AccessKey() const;
    QFont Font() const { return font(); }
    void Font(const QFont& font) { setFont(font); }
    QColor BackColor() const;
    void BackColor(const QColor& color);
    QColor ForeColor() const;
    void ForeColor(const QColor& color);
    bool ClipControls() const { return clipControls_; }
    void ClipControls(bool clip) { clipControls_ = clip; }

    // The access key of a caption: the character after its first "&"
    // ("&&" is a literal ampersand and marks nothing).
    static QChar AccessKeyOf(const QString& caption);
    // The caption as it reads without its access key: a Japanese "(&X)" goes
    // whole, elsewhere only the marking "&".
    static QString WithoutAccessKey(const QString& caption);

private:
    void SetColor(QPalette::ColorRole role, const QColor& color);

    bool clipControls_ = true;
};
