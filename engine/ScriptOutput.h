#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The script forms: a converted text written into the page by a script, in
// pieces of random length.
namespace ScriptOutput {

// n / 2 rounded to the nearest whole number, a half going to the even one:
// the longest piece for a text of n characters.
std::size_t HalfToEven(std::size_t n);

// Appends piece as the contents of a double-quoted JavaScript string: backslash,
// CR, LF, U+2028 and U+2029 escaped, and "</" written "<\/" so that the text
// can never close the script element.
void AppendEscaped(std::u16string_view piece, std::u16string& out);

// Appends the script that writes converted: the script element, "<!--", one
// document.write line per piece, "//-->" and "</script>", CR LF between lines.
void AppendScript(std::u16string_view converted, std::u16string& out);

} // namespace ScriptOutput
