#include "core/batch/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr auto QuietPeriod = std::chrono::seconds(1);
constexpr auto RedrawInterval = std::chrono::milliseconds(100);

std::string Millions(std::size_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f M", static_cast<double>(count) / 1e6);
    return text;
}

} // namespace

TerminalProgress::TerminalProgress(Unit unit)
    : TerminalProgress(
          unit, ::isatty(STDERR_FILENO) == 1,
          [](const std::string& text) { std::fputs(text.c_str(), stderr), std::fflush(stderr); },
          [] { return Clock::now(); }) {}

TerminalProgress::TerminalProgress(Unit unit, bool terminal, Writer write, Now now)
    : unit_(unit), terminal_(terminal), write_(std::move(write)), now_(std::move(now)),
      start_(now_()) {}

TerminalProgress::~TerminalProgress() {
    if (shown_)
        write_("\n");
}

void TerminalProgress::Update(std::size_t done, std::size_t total) {
    if (terminal_)
        UpdateText(LineText(unit_, done, total), done >= total);
}

void TerminalProgress::UpdateText(const std::string& text, bool last) {
    if (!terminal_)
        return;
    const auto now = now_();
    if (now - start_ <= QuietPeriod)
        return;
    // The last step is always drawn, so the line ends on the true figure.
    if (shown_ && now - lastDrawn_ < RedrawInterval && !last)
        return;
    write_("\r" + text);
    shown_ = true;
    lastDrawn_ = now;
}

ProgressCallback TerminalProgress::Callback() {
    return [this](std::size_t done, std::size_t total) { Update(done, total); };
}

std::string TerminalProgress::LineText(Unit unit, std::size_t done, std::size_t total) {
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    const std::string figures =
        unit == Unit::Addresses
            ? std::to_string(done) + " / " + std::to_string(total) + " addresses"
            : Millions(done) + " / " + Millions(total) +
                  (unit == Unit::Bytes ? " bytes" : " characters");
    return "Ventle: " + figures + " (" + std::to_string(percent) + "%)";
}
