// What a file is, told from its bytes and never from its name: a zip package, a compound
// file (the container of the binary workbook), a markup document (XML or HTML), or a
// text with its character set and separator.
#pragma once

#include <string_view>

namespace dv {

// None: not told (a file that could not be read, or is empty).
enum class FileKind { None, Zip, Compound, Xml, Html, Text };

// The kind that the file's first bytes `head` show. Text
// stands for anything else: whether it reads as a text is told by TextDecision.
//  - Zip: a local header's or an empty package's end record's signature;
//  - Compound: the compound-file signature D0 CF 11 E0 A1 B1 1A E1 (whether it reads as
//    a workbook is CompoundFault's, CompoundFile.h);
//  - Html: markup (after a byte-order mark or none, in UTF-8 or UTF-16 with or without a
//    mark, blanks and comments) whose DOCTYPE is html or whose first element is one of
//    HTML's (html, head, body, meta, table, ...: pages that business systems export start
//    with a meta or a bare table);
//  - Xml: any other markup.
FileKind KindOfHead(std::string_view head);

} // namespace dv
