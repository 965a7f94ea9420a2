#pragma once

#include "ui/common/Presets.h"

#include <QAbstractButton>
#include <QTest>
#include <vector>

// Clicks a button where a person would: a check box or option button reacts
// only over its indicator and text, not across the whole width a layout gives it.
inline void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// What the message and input boxes asked, in order, since the record was last
// cleared (the test programs record from the start).
inline std::vector<Presets::Asked> Boxes() {
    std::vector<Presets::Asked> boxes;
    for (const Presets::Asked& asked : Presets::Record())
        if (asked.kind == Presets::Asked::Kind::Message ||
            asked.kind == Presets::Asked::Kind::Input)
            boxes.push_back(asked);
    return boxes;
}

// The last file dialog asked; a default record when there was none.
inline Presets::Asked LastFileDialog() {
    const std::vector<Presets::Asked>& record = Presets::Record();
    for (auto it = record.rbegin(); it != record.rend(); ++it)
        if (it->kind == Presets::Asked::Kind::File)
            return *it;
    return {};
}
