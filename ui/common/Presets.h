#pragma once

#include <deque>
#include <optional>
#include <utility>

// Modal dialogs ask this first: a test queues the answers of the next dialogs
// in advance, so the windows behind them are driven without a person.
namespace Presets {

// Set by test programs: a dialog without a queued answer then answers as if
// cancelled instead of waiting for a person who is not there.
void SetUnattended(bool unattended);
bool Unattended();

template <typename Answer> class Queue {
public:
    void Push(Answer answer) { answers_.push_back(std::move(answer)); }
    void Clear() { answers_.clear(); }
    bool Empty() const { return answers_.empty(); }

    // The next queued answer, or nothing when the dialog is to be shown.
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

} // namespace Presets
