#pragma once

#include <QLineEdit>

class QMimeData;

// A one-line file box that takes a file dropped from the file manager: the
// first local file of a dropped URI list replaces the text. Any other drop
// (text, remote URLs) is refused. It never cuts a path: a dropped path
// longer than MaxPath characters, which no file can have, is refused whole.
class FileDropEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int MaxPath = 4096;

    explicit FileDropEdit(QWidget* parent = nullptr);

    // The path a drop of this data would put into the box, or an empty text
    // when the box refuses it.
    static QString DroppedPath(const QMimeData* data);

signals:
    // After a drop replaced the text.
    void FileDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
