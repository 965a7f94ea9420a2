#include "ui/common/FileDropEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// No length limit below Qt's own: a typed or pasted path is never cut, so a
// cut path can never name another file; one too long fails when it is opened.
FileDropEdit::FileDropEdit(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(true);
}

QString FileDropEdit::DroppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        return path.size() <= MaxPath ? path : QString();
    }
    return {};
}

// The drag is taken as a whole, never at a cursor position, so the insertion
// cursor that a text drag would move is not shown.
void FileDropEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedPath(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void FileDropEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedPath(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void FileDropEdit::dropEvent(QDropEvent* event) {
    const QString path = DroppedPath(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setText(path);
    emit FileDropped(path);
}
