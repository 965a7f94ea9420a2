#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a text file was stored, so a processor can write it back the same way.
struct TextFormat {
    std::string encoding;     // "UTF-16LE", "UTF-8-BOM" or a code page name
    std::u16string lineBreak; // u"\r\n", u"\r" or u"\n"
};

// The whole text of a file, line breaks as CR LF, no line break after the last
// line. FF FE: UTF-16LE; EF BB BF: UTF-8; otherwise the program's code page.
// A line ends at CR LF, CR or LF. Empty lines before the first non-empty line
// of a code page or UTF-8 file are dropped. Throws FileError when the file
// cannot be read or its bytes do not decode; format (when given) receives how
// the file was stored.
std::u16string ReadTextFile(const std::u16string& path, TextFormat* format = nullptr);

// Replaces the file by the text followed by one line break, atomically: the
// text goes to a temporary file in the destination's folder, which is renamed
// over the destination and keeps its permissions. A null format means a new
// file: the program's code page and LF. Characters the encoding cannot hold are
// numeric character references when html is true and an error otherwise.
// Throws FileError; on failure the destination is left as it was.
void WriteTextFile(const std::u16string& path, const std::u16string& text,
                   const TextFormat* format = nullptr, bool html = false);
// The same for a text given as consecutive parts (a long result made part by
// part), without joining them first.
void WriteTextFile(const std::u16string& path, const std::vector<std::u16string>& parts,
                   const TextFormat* format = nullptr, bool html = false);

// The whole file as bytes; throws FileError.
std::string ReadFileBytes(const std::u16string& path);

// The atomic replacement WriteTextFile uses, for bytes already encoded.
void ReplaceFileContents(const std::u16string& path, std::string_view bytes);
