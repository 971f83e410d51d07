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

// The kind that the file's first bytes `head` show. Text
// stands for anything else: whether it reads as a text is told by TextDecision.
//  - Zip: a local header's or an empty package's end record's signature;
//  - Compound: the compound-file signature D0 CF 11 E0 A1 B1 1A E1;
//  - Html: markup (after a byte-order mark or none, in UTF-8 or UTF-16 with or without a
//    mark, blanks and comments) whose DOCTYPE is html or whose first element is one of
//    HTML's (html, head, body, meta, table, ...: pages that business systems export start
//    with a meta or a bare table);
//  - Xml: any other markup.
FileKind KindOfHead(std::string_view head);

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

} // namespace dv
