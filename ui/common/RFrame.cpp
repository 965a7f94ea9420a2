#include "ui/common/RFrame.h"

#include <QPalette>

RFrame::RFrame(const QString& name, QWidget* parent) : QGroupBox(name, parent) {
    setObjectName(name);
}

QChar RFrame::AccessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QChar(u'&'))
            continue;
        if (caption[i + 1] != QChar(u'&'))
            return caption[i + 1].toUpper();
        ++i; // "&&" stands for one "&"
    }
    return {};
}

QString RFrame::WithoutAccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QChar(u'&'))
            continue;
        if (caption[i + 1] == QChar(u'&')) {
            ++i;
            continue;
        }
        const bool bracketed = i > 0 && caption[i - 1] == QChar(u'(') && i + 2 < caption.size() &&
                               caption[i + 2] == QChar(u')');
        QString plain = caption;
        return bracketed ? plain.remove(i - 1, 4).trimmed() : plain.remove(i, 1);
    }
    return caption;
}

QChar RFrame::AccessKey() const {
    return AccessKeyOf(title());
}

QColor RFrame::BackColor() const {
    return palette().color(QPalette::Window);
}
void RFrame::BackColor(const QColor& color) {
    SetColor(QPalette::Window, color);
}
QColor RFrame::ForeColor() const {
    return palette().color(QPalette::WindowText);
}
void RFrame::ForeColor(const QColor& color) {
    SetColor(QPalette::WindowText, color);
}

void RFrame::SetColor(QPalette::ColorRole role, const QColor& color) {
    QPalette p = palette();
    p.setColor(role, color);
    setPalette(p);
}
