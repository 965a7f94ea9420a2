#pragma once

#include <QString>
#include <string>

// The edge between the core's text (UTF-16, CR LF line breaks) and Qt's.
namespace QtText {

QString ToQ(const std::u16string& text);
std::u16string FromQ(const QString& text);

// Edit boxes hold "\n" line breaks; the core holds CR LF.
QString ToEdit(const std::u16string& text);
std::u16string FromEdit(const QString& text);

} // namespace QtText
