#pragma once

#include "ui/common/Presets.h"
#include "ui/common/RFrame.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <map>
#include <string>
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

// The captions that carry a window's access keys: its visible buttons, frames
// and the labels that lead to a box.
inline QStringList AccessKeyCaptions(QWidget* window) {
    QStringList captions;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            captions << button->text();
        else if (auto* frame = qobject_cast<RFrame*>(w))
            captions << frame->Caption();
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captions << label->text();
    }
    return captions;
}

// Each access key that more than one of the captions has, with the two captions.
inline std::vector<std::string> AccessKeysUsedTwice(const QString& scope,
                                                    const QStringList& captions) {
    std::vector<std::string> twice;
    std::map<QChar, QString> seen;
    for (const QString& caption : captions) {
        const QChar key = RFrame::AccessKeyOf(caption).toUpper();
        if (key.isNull())
            continue;
        if (seen.count(key))
            twice.push_back(QStringLiteral("%1: %2 in \"%3\" and \"%4\"")
                                .arg(scope, key, seen[key], caption)
                                .toStdString());
        seen[key] = caption;
    }
    return twice;
}
