#pragma once

#include <QString>

class Desktop;

// Starting and stopping the clipboard agent from a window, for desktops
// where the agent has no icon to quit it from.
namespace AgentControl {

// The menu entry for what a choice would do now: start the agent when none
// runs, else stop it (with its access key).
QString MenuText(Desktop& desktop);
// The same as a list entry, without the access key.
QString EntryText(Desktop& desktop);
// Starts the agent when none runs, else stops it; what went wrong for the
// user to read, empty when it worked.
QString StartOrStop(Desktop& desktop);

} // namespace AgentControl
