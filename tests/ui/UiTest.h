#pragma once

#include <QAbstractButton>
#include <QTest>

// Clicks a button where a person would: a check box or option button reacts
// only over its indicator and text, not across the whole width a layout gives it.
inline void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
