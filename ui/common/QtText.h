#pragma once

#include <QString>
#include <string>

class QPlainTextEdit;
#include <string>

// The edge between the core's text (UTF-16, CR LF line breaks) and Qt's.
namespace QtText {

QString ToQ(const std::u16string& text);
std::u16string FromQ(const QString& text);

// Edit boxes hold "\n" (or paragraph separator) line breaks; the core holds CR LF.
QString ToEdit(const std::u16string& text);
std::u16string FromEdit(const QString& text);

// The text of a multi-line edit box exactly as typed: no-break spaces and line
// separators stay (the box's plain text would turn them into blanks and breaks).
std::u16string TextOf(const QPlainTextEdit* box);
void SetText(QPlainTextEdit* box, const std::u16string& text);

} // namespace QtText
