#pragma once

#include <string>
#include <string_view>

// The text a browser shows for HTML text: its numeric character references
// ("&#1072;", "&#x430;", with or without ";") and the named ones of HTML 4
// ("&amp;", "&eacute;") read as the characters they name, as a browser reads
// them (a C1 code as its Windows-1252 character, a code that names no
// character as U+FFFD); every other unit, a lone "&" included, stays.
std::u16string ReferencesRead(std::u16string_view text);
