#pragma once

#include "core/desktop/Desktop.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A desktop for tests, installed for its life: it records what the program
// asked of it and answers what the test set.
class FakeDesktop final : public Desktop {
public:
    std::u16string SystemMessageFont() override { return messageFont; }
    void PumpEvents() override { ++pumped; }
    bool OpenDocument(const std::u16string& pathOrUrl) override {
        opened.push_back(pathOrUrl);
        if (whileOpening)
            whileOpening();
        return opens;
    }
    std::optional<std::u16string> ClipboardText() override { return clipboard; }
    bool SetClipboardText(const std::u16string& text) override {
        if (!clipboardTakes)
            return false;
        clipboard = text;
        return true;
    }
    bool EveryCopySeen() override { return everyCopySeen; }
    bool TrayAvailable() override { return trayAvailable; }
    bool TakeAgentLock() override {
        if (agentLocked)
            return false;
        agentLocked = true;
        return true;
    }
    bool AgentRunning() override { return agentLocked; }
    bool StopAgent() override {
        ++agentsStopped;
        const bool running = agentLocked;
        agentLocked = false;
        return running;
    }
    bool StartAgent() override {
        ++agentsStarted;
        agentLocked = agentLocked || agentStarts;
        return agentStarts;
    }
    bool AutostartEnabled() override { return autostart; }
    std::u16string SetAutostart(bool enabled) override {
        if (autostartFailure.empty())
            autostart = enabled;
        return autostartFailure;
    }

    std::u16string messageFont;
    int pumped = 0;
    bool opens = true;
    std::vector<std::u16string> opened;
    // Runs while a document opens: what a person does in the meantime.
    std::function<void()> whileOpening;
    std::optional<std::u16string> clipboard;
    bool clipboardTakes = true;
    bool everyCopySeen = true;
    bool trayAvailable = true;
    bool agentLocked = false; // another agent (or this one) holds the lock
    int agentsStarted = 0;
    int agentsStopped = 0;
    bool agentStarts = true;
    bool autostart = false;
    std::u16string autostartFailure; // the reason SetAutostart gives; empty: it works

private:
    ScopedDesktop installed_{*this};
};
