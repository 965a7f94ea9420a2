#pragma once

#include "ui/common/Presets.h"

#include <QAbstractButton>
#include <QStringList>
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

// What the dialogs asked since the last look, for a test that looks more
// than once.
class AskedSince {
public:
    // Everything asked since the last call, or since this was made.
    std::vector<Presets::Asked> Next() {
        const std::vector<Presets::Asked>& record = Presets::Record();
        if (seen_ > record.size())
            seen_ = 0; // the record was cleared since
        std::vector<Presets::Asked> asked(record.begin() + long(seen_), record.end());
        seen_ = record.size();
        return asked;
    }
    // Their texts (a message or prompt), oldest first.
    QStringList Texts() {
        QStringList texts;
        for (const Presets::Asked& asked : Next())
            texts << asked.text;
        return texts;
    }

private:
    std::size_t seen_ = Presets::Record().size();
};

// The last file dialog asked; a default record when there was none.
inline Presets::Asked LastFileDialog() {
    const std::vector<Presets::Asked>& record = Presets::Record();
    for (auto it = record.rbegin(); it != record.rend(); ++it)
        if (it->kind == Presets::Asked::Kind::File)
            return *it;
    return {};
}
