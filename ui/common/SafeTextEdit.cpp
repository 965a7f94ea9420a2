#include "ui/common/SafeTextEdit.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>

SafeTextEdit::SafeTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

QSize SafeTextEdit::sizeHint() const {
    return preferredSize_.isValid() ? preferredSize_ : QPlainTextEdit::sizeHint();
}

void SafeTextEdit::ReplaceAll(const QString& text) {
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // The caret goes to the start, as after loading a text.
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
}

QString SafeTextEdit::LocalFileOf(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return {};
}

bool SafeTextEdit::IsFileDrop(const QMimeData* data) const {
    return fileDrops_ && !LocalFileOf(data).isEmpty();
}

bool SafeTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText() && !source->text().isEmpty();
}

void SafeTextEdit::insertFromMimeData(const QMimeData* source) {
    if (canInsertFromMimeData(source))
        textCursor().insertText(source->text());
}

void SafeTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (IsFileDrop(event->mimeData()) && !isReadOnly()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void SafeTextEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (IsFileDrop(event->mimeData()) && !isReadOnly()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void SafeTextEdit::dropEvent(QDropEvent* event) {
    if (IsFileDrop(event->mimeData()) && !isReadOnly()) {
        event->acceptProposedAction();
        emit FileDropped(LocalFileOf(event->mimeData()));
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void SafeTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool ctrlTab = event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier;
    if (ctrlTab && tabChangesFocus() && !isReadOnly()) {
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    const bool copies =
        (event == QKeySequence::Copy || event == QKeySequence::Cut) && textCursor().hasSelection();
    QPlainTextEdit::keyPressEvent(event);
    if (copies)
        emit SelectionCopied();
}
