// What a file is, told from its bytes and never from its name: a zip package, a compound
// file (the container of the binary workbook), a markup document (XML or HTML), or a
// text with its character set and separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/TempFiles.h"
#include "platform/Utf8.h"

namespace dv {

// None: not told (a file that could not be read, or is empty).
enum class FileKind { None, Zip, Compound, Xml, Html, Text };

// The kind that the file's first bytes `head` show (`whole`: they are all of it). Text
// stands for anything else: whether it reads as a text is told by TextSniff.
//  - Zip: a local header's or an empty package's end record's signature;
//  - Compound: the compound-file signature D0 CF 11 E0 A1 B1 1A E1;
//  - Html: markup (after a byte-order mark or none, in UTF-8 or UTF-16 with or without a
//    mark) whose DOCTYPE or first element is html;
//  - Xml: any other markup.
FileKind KindOfHead(std::string_view head, bool whole);

// Why the compound file `file` does not read as one whose workbook stream ("Workbook" or
// "Book") a reader finds whole: its header, its sector tables (FAT, DIFAT, mini FAT) and
// directory, and the chain of sectors of that stream must lie in the file and agree with
// each other, and the stream begin with a BIFF start record. Empty when it reads.
// Reads the header, the tables and the directory, not the stream's bytes; ends early (a
// reason) once `stopped` says so.
// A book saved with a password to open it (an encrypted package, or a binary workbook
// with its encryption record) is refused as ProtectedBook.
std::string CompoundFault(NativeFile& file, const std::function<bool()>& stopped = {});

// Why a workbook saved with a password to open it is not read.
inline constexpr const char* ProtectedBook = "パスワードで保護されたブックです";

enum class TextCharset { Cp932, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// Reads a text given block by block, from its first byte: whether it is a text the suite
// reads as a table (no control character but tab, line ends, form feed, escape and the
// end-of-file mark), in which character set (a byte-order mark: UTF-8 or UTF-16; else
// UTF-8 where every byte decodes as UTF-8 and some are not ASCII; else CP932 where every
// byte decodes as CP932), and its separator (TAB where its first lines hold more tabs
// than commas, else comma).
class TextSniff {
public:
    void Feed(const char* p, size_t n);
    // At the text's end: false when it is no text (Reason says why).
    bool Finish();
    TextCharset Charset = TextCharset::Cp932;
    char Separator = ',';
    std::string Reason;

private:
    void Unit(unsigned u);
    void Byte(unsigned char b);
    enum { Start, Bytes, Utf16Le, Utf16Be } form_ = Start;
    unsigned char mark_[3];
    size_t markLen_ = 0;
    bool bom8_ = false, control_ = false;
    // UTF-8: read so far, and whether a byte past ASCII began a character.
    Utf8Reader utf8Reader_;
    bool utf8_ = true, high_ = false;
    // CP932: a lead byte waits for its trail byte.
    bool lead_ = false, cp932_ = true;
    // UTF-16: the first byte of a unit.
    bool odd_ = false;
    unsigned char first_ = 0;
    // Separators in the first lines.
    int64_t commas_ = 0, tabs_ = 0, lines_ = 0;
    bool quoted_ = false;
};

} // namespace dv
