#pragma once

#include <QPlainTextEdit>

class QMimeData;

// The multi-line edit box of every window. It takes nothing but plain text
// from the clipboard, the selection or a drop: an empty clipboard, one that
// no program owns or one that holds only an image leaves the box as it was
// (Qt's own paste fails on such data). A box that loads files announces a
// dropped local file instead of inserting its address. With Tab moving the
// focus on, Ctrl+Tab still types a tab character.
class SafeTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SafeTextEdit(QWidget* parent = nullptr);

    // On: a dropped local file raises FileDropped; dropped text is inserted as before.
    void AcceptFileDrops(bool accept) { fileDrops_ = accept; }
    bool AcceptsFileDrops() const { return fileDrops_; }

    // The size the box asks of a layout; it may still shrink to its minimum.
    void PreferredSize(const QSize& size) {
        preferredSize_ = size;
        updateGeometry();
    }
    QSize sizeHint() const override;

    // Replaces the whole text as one step the user can undo.
    void ReplaceAll(const QString& text);

    // The first local file of a drop's data, or an empty text.
    static QString LocalFileOf(const QMimeData* data);

signals:
    void FileDropped(const QString& path);
    // The copy or cut keys put the selection on the clipboard.
    void SelectionCopied();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsFileDrop(const QMimeData* data) const;

    bool fileDrops_ = false;
    QSize preferredSize_;
};
