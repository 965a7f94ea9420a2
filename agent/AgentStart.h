#pragma once

// The start of the clipboard agent ("/B", its single-instance lock already
// taken): no window but the notice, the tray icon, and the event loop until
// the agent is quit from the menu, by a signal or by the session's end.
namespace AgentStart {

int Run(int argc, char** argv);

} // namespace AgentStart
