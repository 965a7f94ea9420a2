#pragma once

#include <QObject>
#include <QString>

class FrmMain;
class QAction;
class QWidget;

// The main window's tooltips on the options that do not explain themselves,
// and the reason an item is greyed: in its tooltip, and in the status line
// when the pointer rests on a greyed control. A ticked look-alike box that
// has nothing to work on (no ConvertDataType in the settings file) says so.
class MainTips : public QObject {
    Q_OBJECT

public:
    explicit MainTips(FrmMain& window);

    // Why the item is greyed; empty for an item that is never greyed.
    QString WhyGreyed(const QObject* item) const;
    // True while the look-alike step has no strings to work on.
    static bool LookAlikesUnset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* control, int tipId);
    void Watch(QAction* item);
    void Refresh(QWidget* control);
    void Refresh(QAction* item);
    QString TipOf(const QObject* item, bool enabled) const;
    // What the status line says while the pointer is on the control.
    QString StatusNote(const QWidget* control) const;

    FrmMain& window_;
};
