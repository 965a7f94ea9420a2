#include "core/batch/Progress.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A progress line on a fake terminal with a clock the test moves.
struct FakeTerminal {
    std::string written;
    TerminalProgress::Clock::time_point now{};
    std::unique_ptr<TerminalProgress> line;

    explicit FakeTerminal(bool terminal,
                          TerminalProgress::Unit unit = TerminalProgress::Unit::Addresses) {
        line = std::make_unique<TerminalProgress>(
            unit, terminal, [this](const std::string& text) { written += text; },
            [this] { return now; });
    }
};

} // namespace

TEST(CliProgress, SilentDuringTheFirstSecondThenOneLineRewritten) {
    FakeTerminal terminal(true);
    terminal.now += 500ms;
    terminal.line->Update(1, 10);
    EXPECT_EQ(terminal.written, "");
    terminal.now += 600ms;
    terminal.line->Update(2, 10);
    EXPECT_EQ(terminal.written, "\rVentle: 2 / 10 addresses (20%)");
    terminal.now += 10ms; // too soon to draw again...
    terminal.line->Update(3, 10);
    EXPECT_EQ(terminal.written, "\rVentle: 2 / 10 addresses (20%)");
    terminal.line->Update(10, 10); // ...but the last step is always drawn
    terminal.line.reset();
    EXPECT_EQ(terminal.written,
              "\rVentle: 2 / 10 addresses (20%)\rVentle: 10 / 10 addresses (100%)\n");
}

TEST(CliProgress, NothingWhenNotATerminalOrWhenQuick) {
    FakeTerminal redirected(false);
    redirected.now += 5s;
    redirected.line->Update(5, 10);
    redirected.line.reset();
    EXPECT_EQ(redirected.written, "");

    FakeTerminal quick(true);
    quick.line->Update(10, 10);
    quick.line.reset();
    EXPECT_EQ(quick.written, "");
}

TEST(CliProgress, CharactersAreShownInMillions) {
    EXPECT_EQ(TerminalProgress::LineText(TerminalProgress::Unit::Characters, 5'250'000, 21'000'000),
              "Ventle: 5.2 M / 21.0 M characters (25%)");
    EXPECT_EQ(TerminalProgress::LineText(TerminalProgress::Unit::Bytes, 5'250'000, 21'000'000),
              "Ventle: 5.2 M / 21.0 M bytes (25%)");
}
