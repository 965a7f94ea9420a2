#pragma once

#include "core/text/AtomicFile.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/PageEncoding.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// How a text file was stored, so a processor can write it back the same way.
struct TextFormat {
    std::string encoding;     // "UTF-16LE", "UTF-8-BOM" or a code page name
    std::u16string lineBreak; // u"\r\n", u"\r" or u"\n"
};

// How a page is read: in the encoding PageEncoding decides for it, fallback
// being the code page of a page that declares none. A page that does not
// decode in that encoding is an error that says why it was chosen.
struct PageReading {
    std::string fallback;
    bool xml = false; // the page is parsed as XML (an .xhtml file)
};

// The reading of the page at path with that fallback code page.
PageReading PageReadingOf(const std::u16string& path, const std::string& fallback);

// The whole text of a file, line breaks as CR LF, no line break after the last
// line. FF FE: UTF-16LE; EF BB BF: UTF-8; otherwise the program's code page.
// A line ends at CR LF, CR or LF. Empty lines before the first non-empty line
// of a code page or UTF-8 file are dropped. Throws FileError when the file
// cannot be read or its bytes do not decode; format (when given) receives how
// the file was stored.
std::u16string ReadTextFile(const std::u16string& path, TextFormat* format = nullptr);
// ReadTextFile keeping the empty lines before the first non-empty one: a
// text to be edited as it stands.
std::u16string ReadTextFileAsIs(const std::u16string& path);

// ReadTextFile for a page, read in its own encoding.
std::u16string ReadPageFile(const std::u16string& path, const PageReading& page,
                            TextFormat* format = nullptr);

// What ReadTextFile (with a page reading: ReadPageFile) gives for a file of
// these bytes, read already; path names it in errors.
std::u16string TextOfFileBytes(const std::u16string& path, std::string bytes,
                               const PageReading* page = nullptr);

// The text of a page of these bytes, read already, with its line breaks and
// its leading empty lines as they stand, when the page is read as UTF-8 (by
// its signature, its declaration or the fallback code page) and decodes;
// false otherwise, and then ReadPageFile's reading tells the text or the
// error. For a scan that counts the file's own lines, without the work of
// making them CR LF.
bool TextAsStored(std::string_view bytes, const PageReading& page, std::u16string& text);
// The bytes TextAsStored decodes, without the signature, when the page is
// read as UTF-8; nothing otherwise. They may still not decode.
std::optional<std::string_view> Utf8AsStored(std::string_view bytes, const PageReading& page);

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor over: it is no longer closed here.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Opens a source file for reading and returns its descriptor. Only regular
// files are read: a folder, a device, a FIFO or a socket is refused. "-" is
// standard input, read to its end on first use and kept for every later
// opening. Throws FileError.
int OpenForReading(const std::u16string& path);

// Reads a text file piece by piece, so that a long one need never be whole in
// memory: the pieces, joined, are what ReadTextFile gives. The file is read
// and decoded a chunk at a time, whatever its encoding.
class TextFileReader {
public:
    // Opens the file and reads its signature (a page: what decides its
    // encoding); throws FileError.
    explicit TextFileReader(const std::u16string& path, std::size_t chunkBytes = 1 << 20,
                            const PageReading* page = nullptr);
    TextFileReader(const std::u16string& path, const PageReading& page)
        : TextFileReader(path, 1 << 20, &page) {}
    // A reader of a file whose bytes have all been read already; path names
    // it in errors.
    TextFileReader(const std::u16string& path, std::string bytes,
                   const PageReading* page = nullptr);
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // Appends the next piece to text; false when none is left. Throws
    // FileError.
    bool AppendNext(std::u16string& text);
    // The same piece kept in UTF-8, line breaks as CR LF, for a file read
    // as UTF-8 (ReadsUtf8) only.
    bool AppendNext(std::string& text);
    bool ReadsUtf8() const { return !decoder_ && codePage_ != "UTF-16LE"; }
    // AppendNext, except that the first piece, which goes on to the file's
    // first line break, may come in several parts (a chunk each): it has
    // come whole once FirstPieceRead.
    bool AppendPart(std::u16string& text);
    bool AppendPart(std::string& text);
    bool FirstPieceRead() const { return !format_.lineBreak.empty(); }
    // The empty lines before the first non-empty one are kept from now on.
    void KeepLeadingLines() { leadingLines_ = false; }
    // How the file is stored; complete once a piece has been read.
    const TextFormat& Format() const { return format_; }
    // The bytes read so far, and the file's size (0 when it has none).
    std::size_t BytesRead() const { return read_; }
    std::size_t FileSize() const { return size_; }

private:
    void ReadSignature(const PageReading* page);
    void DecidePageEncoding(const PageReading& page);
    bool Fill();
    FileError Undecodable(std::size_t offset) const;
    template <typename Text> bool AppendNextTo(Text& text, bool inParts);
    void DecodeRaw(std::u16string& text);
    void DecodeRaw(std::string& text);
    template <typename Text> void DecodeUtf8(Text& text);
    void FindLineBreak(std::string_view stored);
    void DecodeUnits(std::u16string& text);
    std::string StoredBytes() const;

    std::u16string path_;
    FileDescriptor file_;
    std::size_t chunkBytes_;
    std::size_t size_ = 0;
    std::size_t read_ = 0;
    bool atEnd_ = false;
    std::size_t signature_ = 0;
    std::string codePage_;
    TextFormat format_;
    // Why a page is read in its encoding; empty for other files.
    std::string reason_;
    // The decoder of a code page other than UTF-8.
    std::unique_ptr<CodePage::Decoder> decoder_;
    // Bytes read and not decoded yet.
    std::string raw_;
    // Units decoded, their line breaks as stored, not yet in the text.
    std::u16string units_;
    // How many bytes after the signature have been decoded.
    std::size_t decoded_ = 0;
    bool leadingLines_ = true;
    // A CR LF at the end of the text so far, which is dropped at the end.
    bool heldLineBreak_ = false;
};

// Replaces the file by the text followed by one line break, atomically (see
// AtomicFile). A null format means a new file: the program's code page and LF.
// Characters the encoding cannot hold are numeric character references when
// html is true and an error otherwise. Throws FileError; on failure the
// destination is left as it was.
void WriteTextFile(const std::u16string& path, const std::u16string& text,
                   const TextFormat* format = nullptr, bool html = false);

// WriteTextFile for a long text made part by part: each part is encoded and
// goes to disk as soon as it is given, and the text is never whole in memory.
// The file replaces the destination on Commit, as the parts joined would; a
// writer destroyed without Commit leaves the destination as it was.
class TextFileWriter {
public:
    explicit TextFileWriter(const std::u16string& path, const TextFormat* format = nullptr,
                            bool html = false);
    void Write(std::u16string_view part);
    // Write for a part in UTF-8, to a file written in UTF-8 (WritesUtf8).
    void WriteUtf8(std::string_view part);
    bool WritesUtf8() const;
    void Commit();

private:
    CodePage::Unencodable Policy() const;
    void WritePiece(std::u16string_view piece);
    void AppendWatchingEscapes(std::u16string_view piece);
    void WriteBytesOut();
    void CheckStart();

    AtomicFile file_;
    std::string encoding_;
    std::string codePage_;
    std::u16string lineBreak_;
    std::string lineBreak8_;
    bool html_;
    // Whether the start of the file has been seen not to look like a signature.
    bool startChecked_;
    // The encoder of every encoding but UTF-16.
    std::unique_ptr<CodePage::Encoder> encoder_;
    // An ISO-2022-JP page with no escape written yet (see
    // AppendWatchingEscapes), and the bytes already handed to the file.
    bool watchEscapes_ = false;
    size_t written_ = 0;
    // A text's last unit, until the next part shows whether it begins a CR
    // LF or a surrogate pair.
    std::u16string held_;
    // The same for WriteUtf8: a CR at the end of a part.
    bool heldCr_ = false;
    std::string bytes_;
};

// The whole file as bytes; throws FileError.
std::string ReadFileBytes(const std::u16string& path);

// Room that one file after another is read into whole, kept from each to
// the next. It starts at a page boundary: the kernel copies into memory
// that starts a few bytes past one several times slower on some processors.
class FileRoom {
public:
    // The whole file's bytes, valid until the next read; a regular file as
    // large as it was when opened. Throws FileError.
    std::string_view Read(const std::u16string& path);

private:
    void Grow(std::size_t size, std::size_t kept);
    struct Free {
        void operator()(char* room) const { std::free(room); }
    };
    std::unique_ptr<char[], Free> room_;
    std::size_t size_ = 0;
};

// Hands the file's bytes to block a piece at a time, without holding the
// whole file, until the end or until block answers false; throws FileError.
void ReadFileBlocks(const std::u16string& path, const std::function<bool(std::string_view)>& block);

// Replaces destination atomically by a copy of source's bytes, read and
// written a block at a time; throws FileError.
void CopyFileContents(const std::u16string& source, const std::u16string& destination);

// The atomic replacement WriteTextFile uses, for bytes already encoded.
void ReplaceFileContents(const std::u16string& path, std::string_view bytes);
