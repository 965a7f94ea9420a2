#pragma once

#include "agent/cSysTray.h"

#include <QTimer>
#include <QWidget>
#include <array>

class Desktop;
class FrmAgent;
class QAction;
class QMenu;

// The tray host of the clipboard agent, never shown: the icon with its tip,
// and the menu with the agent's three switches, Quit and Cancel. When the
// desktop has no notification area yet (it often comes up after the agent
// at log-in) it tries again every 5 s for a minute, then the agent runs
// without an icon and says so once in its notice, with the ways to end it
// ("Ventle /B --quit", the windows' menus, SIGTERM).
class FrmAgentSub : public QWidget {
    Q_OBJECT

public:
    FrmAgentSub(FrmAgent& agent, Desktop& desktop);

    // Removes the icon and ends the agent, which saves its switches.
    void Unload();
    // Shows the icon when there is a notification area, else tries again
    // later while tries are left (the retry timer calls it).
    void ShowIcon();

    cSysTray SysTray;
    QMenu* MPopup;
    std::array<QAction*, 7> MPopupSub{};
    QTimer TrayRetry;

private:
    FrmAgent& agent_;
    Desktop& desktop_;
    int triesLeft_;
};
