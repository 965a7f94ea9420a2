#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// The test hooks of every modal dialog, in one place. A test queues the
// answers of the next dialogs in advance, so the windows behind them are
// driven without a person, and may record what the dialogs asked. The
// program itself queues nothing and records nothing.
namespace Presets {

// Set by test programs: a dialog without a queued answer then answers as if
// cancelled instead of waiting for a person who is not there.
void SetUnattended(bool unattended);
bool Unattended();

// Answers for the next message boxes, input boxes, file dialogs (open and
// save) and folder pickers, each kind in its own queue; an empty file or
// folder cancels.
void AnswerMessage(QMessageBox::StandardButton answer);
void AnswerInput(const QString& answer);
void AnswerFile(const std::u16string& path);
void AnswerFolder(const std::u16string& folder);

// What the dialogs take: the next queued answer, or nothing when the dialog
// is to be shown (or, unattended, cancelled).
std::optional<QMessageBox::StandardButton> NextMessageAnswer();
std::optional<QString> NextInput();
std::optional<std::u16string> NextFile();
std::optional<std::u16string> NextFolder();

// What a dialog asked, whether shown or answered from a queue.
struct Asked {
    enum class Kind { Message, Input, File, Folder };
    Kind kind = Kind::Message;
    QString text; // the message or prompt
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList filters; // file dialogs: Qt's filters
};

// Called by every dialog; kept only while a test records.
void Note(Asked asked);
void SetRecording(bool recording);
const std::vector<Asked>& Record();

// Forgets every queued answer and everything recorded.
void Clear();

} // namespace Presets
