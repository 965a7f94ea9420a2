#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Told how far a long run has got: done of total, in the run's own units.
using ProgressCallback = std::function<void(std::size_t done, std::size_t total)>;

// The progress line of a batch run on stderr: one line rewritten in place with
// "\r", shown only when stderr is a terminal and once the run has lasted more
// than a second, so short runs and redirected output stay silent.
class TerminalProgress {
public:
    enum class Unit { Addresses, Characters, Bytes };
    using Clock = std::chrono::steady_clock;
    using Writer = std::function<void(const std::string&)>;
    using Now = std::function<Clock::time_point()>;

    // On stderr, when it is a terminal.
    explicit TerminalProgress(Unit unit);
    TerminalProgress(Unit unit, bool terminal, Writer write, Now now);
    // Ends the line when one was shown.
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void Update(std::size_t done, std::size_t total);
    // The line with a text of the caller's own; last is the run's last step.
    void UpdateText(const std::string& text, bool last);
    // A callback that updates this line; valid while the line lives.
    ProgressCallback Callback();

    // The text of the line, without the "\r".
    static std::string LineText(Unit unit, std::size_t done, std::size_t total);

private:
    Unit unit_;
    bool terminal_;
    Writer write_;
    Now now_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_{};
    bool shown_ = false;
};
