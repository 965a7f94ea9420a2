#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// The icon in the notification area: its image, its tip and the menu it
// opens. Clicks on it are raised as mouse events: a left click as MouseDown
// and MouseUp of button 1, a double click as MouseDblClick of button 1, the
// menu request as MouseDown of button 2. The icon id is always 0.
class cSysTray : public QObject {
    Q_OBJECT

public:
    explicit cSysTray(QObject* owner = nullptr);
    ~cSysTray() override;

    // The icon is shown; setting it adds or removes the icon.
    bool InTray() const { return inTray_; }
    void InTray(bool value);
    // The tip, at most 63 characters as the notification area holds them.
    const QString& TrayTip() const { return tip_; }
    void TrayTip(const QString& tip);
    // A null icon is passed over.
    const QIcon& TrayIcon() const { return icon_; }
    void TrayIcon(const QIcon& icon);
    // The menu the icon opens on a right click (not owned).
    void Menu(QMenu* menu);

signals:
    void MouseMove(int iconId);
    void MouseDown(int button, int iconId);
    void MouseUp(int button, int iconId);
    void MouseDblClick(int button, int iconId);

private:
    QSystemTrayIcon* trayIcon_;
    bool inTray_ = false;
    QString tip_;
    QIcon icon_;
};
