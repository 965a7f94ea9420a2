#include "ui/common/QtText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace QtText {

QString ToQ(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

std::u16string FromQ(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString ToEdit(const std::u16string& text) {
    QString shown = ToQ(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    return shown;
}

std::u16string FromEdit(const QString& text) {
    QString read = text;
    // The paragraph separator is how an edit box's document ends a line.
    read.replace(QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    read.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return FromQ(read);
}

std::u16string TextOf(const QPlainTextEdit* box) {
    return FromEdit(box->document()->toRawText());
}

void SetText(QPlainTextEdit* box, const std::u16string& text) {
    box->setPlainText(ToEdit(text));
}

} // namespace QtText
