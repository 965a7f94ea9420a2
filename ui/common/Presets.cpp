#include "ui/common/Presets.h"

#include <deque>

namespace Presets {

namespace {

template <typename Answer> class Queue {
public:
    void Push(Answer answer) { answers_.push_back(std::move(answer)); }
    void Clear() { answers_.clear(); }
    std::optional<Answer> Take() {
        if (answers_.empty())
            return std::nullopt;
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

private:
    std::deque<Answer> answers_;
};

bool unattended = false;
bool recording = false;
Queue<QMessageBox::StandardButton> messageAnswers;
Queue<QString> inputs;
Queue<std::u16string> files;
Queue<std::u16string> folders;
std::vector<Asked> record;

} // namespace

void SetUnattended(bool value) {
    unattended = value;
}
bool Unattended() {
    return unattended;
}

void AnswerMessage(QMessageBox::StandardButton answer) {
    messageAnswers.Push(answer);
}
void AnswerInput(const QString& answer) {
    inputs.Push(answer);
}
void AnswerFile(const std::u16string& path) {
    files.Push(path);
}
void AnswerFolder(const std::u16string& folder) {
    folders.Push(folder);
}

std::optional<QMessageBox::StandardButton> NextMessageAnswer() {
    return messageAnswers.Take();
}
std::optional<QString> NextInput() {
    return inputs.Take();
}
std::optional<std::u16string> NextFile() {
    return files.Take();
}
std::optional<std::u16string> NextFolder() {
    return folders.Take();
}

void Note(Asked asked) {
    if (recording)
        record.push_back(std::move(asked));
}
void SetRecording(bool value) {
    recording = value;
}
const std::vector<Asked>& Record() {
    return record;
}

void Clear() {
    messageAnswers.Clear();
    inputs.Clear();
    files.Clear();
    folders.Clear();
    record.clear();
}

} // namespace Presets
