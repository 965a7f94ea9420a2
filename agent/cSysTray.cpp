#include "agent/cSysTray.h"

#include <QSystemTrayIcon>

namespace {
constexpr int TipLength = 63;
}

cSysTray::cSysTray(QObject* owner) : QObject(owner), trayIcon_(new QSystemTrayIcon(this)) {
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Context:
                    emit MouseDown(2, 0);
                    break;
                case QSystemTrayIcon::Trigger:
                    emit MouseDown(1, 0);
                    emit MouseUp(1, 0);
                    break;
                case QSystemTrayIcon::DoubleClick:
                    emit MouseDblClick(1, 0);
                    break;
                default:
                    break;
                }
            });
}

cSysTray::~cSysTray() {
    InTray(false);
}

void cSysTray::InTray(bool value) {
    if (value == inTray_)
        return;
    inTray_ = value;
    trayIcon_->setVisible(value);
}

void cSysTray::TrayTip(const QString& tip) {
    tip_ = tip.left(TipLength);
    trayIcon_->setToolTip(tip_);
}

void cSysTray::TrayIcon(const QIcon& icon) {
    if (icon.isNull())
        return;
    icon_ = icon;
    trayIcon_->setIcon(icon);
}

void cSysTray::Menu(QMenu* menu) {
    trayIcon_->setContextMenu(menu);
}
