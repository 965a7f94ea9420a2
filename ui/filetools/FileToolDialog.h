#pragma once

#include "core/batch/Progress.h"

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

class FileDropEdit;
class QCheckBox;
class QLabel;
class QPushButton;

// The dialog of a whole-file tool: a source file box and a destination file
// box that take dropped files, their pickers, "overwrite the source", the
// look-alike defence and Start, which runs the tool and reports the end.
// Page encoding and mailto removal differ only in what FileTool says.
class FileToolDialog : public QDialog {
    Q_OBJECT

public:
    struct FileTool {
        // The first of the tool's block of texts: the window's caption (the
        // title of its messages too), Lbl(0), Cmd(0), Lbl(1), Cmd(1), Chk(0),
        // the titles of the two pickers, Start and Close in the ids after it,
        // and Chk(1) twelve after it.
        int textId;
        bool ownWindow; // a minimise box and a taskbar button of its own
        // Runs the tool, telling progress how far it has got; throws FileError.
        std::function<void(const std::u16string& source, const std::u16string& destination,
                           bool ocr, const ProgressCallback& progress)>
            run;
        // The completion message of a run on source.
        std::function<QString(const std::u16string& source)> completion;
        // What a run left unprotected that it was to protect; none when empty.
        std::function<std::vector<std::u16string>(const std::u16string& source,
                                                  const std::u16string& destination)>
            leftPlain = {};
        // The message of a run that left that: the source and the list follow.
        int leftPlainText = 0;
    };

    FileToolDialog(QWidget* owner, FileTool tool);

    std::array<QLabel*, 2> Lbl{};
    FileDropEdit* txtOrgFile;
    FileDropEdit* txtNewFile;
    std::array<QCheckBox*, 2> Chk{};
    std::array<QPushButton*, 4> Cmd{};
    // How far a run has got, in percent; empty between runs.
    QLabel* LblProgress;

private:
    QString Text(int offset) const;
    void ShowProgress(std::size_t done, std::size_t total);
    void UpdateStart();
    void OverwriteClick();
    void BrowseClick(FileDropEdit* box, int titleId, bool save);
    void StartClick();

    FileTool tool_;
    int shownPercent_ = -1;
};
