// Reading a workbook package whole (the zip read by ZipPackage, its XML parts with
// libxml2's streaming parser), for two uses:
//  - the proof of a workbook the xlsx writer library made, before it replaces anything.
//    The library keeps a workbook's parts in temporary files of its own until it packs
//    them, and does not check its writes to them: a moment of full disk leaves a part with
//    a hole that is packed and reported as a success.
//  - the check of a workbook someone else wrote, before the office suite reads it: a
//    package that does not read as it records itself, or XML that is broken, nests without
//    bound or declares a DTD, is refused (the suite would read such a part as empty data,
//    or read what an entity points at); the suite reads the copy the check wrote.
// The zip64 forms (parts and packages past 4 GiB) read as the plain ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileKind.h"

namespace dv {

// A part of a zip package: its name and the size it unpacks to.
struct WorkbookPart {
    std::string Name;
    uint64_t Size = 0;
};
// The parts of the zip package at `path`, in the order of its directory; empty when it
// is no package that reads.
std::vector<WorkbookPart> WorkbookParts(const std::string& path);

// What a writer gave one sheet: the rows that hold a cell, and the cells.
struct SheetCount {
    int64_t Rows = 0;
    int64_t Cells = 0;
};

// The outcome of ProveWorkbook.
struct WorkbookProof {
    enum Outcome {
        Whole,
        // The package does not read as it records itself: no package, a part that does
        // not unpack to its recorded size or checksum, a sheet missing. The package's own
        // writes failed.
        PackageBroken,
        // The package is sound, but a part in it is no whole XML document or a sheet
        // lacks rows or cells: the part's bytes were lost before they were packed.
        PartBroken,
    };
    Outcome Result = PackageBroken;
    std::string Part; // the part found broken (empty when the package does not open)
    explicit operator bool() const { return Result == Whole; }
};

// Reads the zip package at `path` back whole: every part unpacks to the size and CRC the
// package records, every XML part but the sheets parses as a well-formed document without
// a DTD, and sheet n ("xl/worksheets/sheet<n>.xml") holds exactly the rows and cells of
// sheets[n-1] and ends with its root's end tag. The sheets are the writer library's own
// text, whose bytes the checksum shows packed as the library wrote them: their row and
// cell tags are counted from the bytes, without a parse (a hole in the library's file
// takes rows or cells with it, or the end).
WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets);

// What a file is, told from its bytes.
enum class WorkbookKind { None, Package, Compound, Xml2003, Html, Text };
// The character set of a text (WorkbookKind::Text) is a TextCharset (platform/FileKind.h).

// The outcome of CheckWorkbook on a user's workbook.
struct WorkbookCheck {
    bool Sound = false;
    // Why the workbook is refused (the part named when it is one part), for the user.
    std::string Reason;
    WorkbookKind Kind = WorkbookKind::None;
    TextCharset Charset = TextCharset::Cp932; // Kind == Text
    char Separator = ',';                     // Kind == Text: ',' or '\t'
    // The checked copy in the work folder that the suite is to read instead of the
    // user's file; set when Sound.
    std::string Copy;
    // Removes Copy when the last holder goes.
    std::shared_ptr<void> CopyHold;
    // The cells that hold a non-empty value in each worksheet, in the workbook's order of
    // sheets (Package, Xml2003, Html); empty for Compound and Text.
    std::vector<int64_t> SheetCells;
    // The sheets' names in that order, where known.
    std::vector<std::string> SheetNames;
    explicit operator bool() const { return Sound; }
};

// The folder of the work folder that holds the checked copies (WorkbookCheck::Copy).
inline constexpr const char* CheckedFolder = "checked";

// Checks a workbook someone else wrote before the suite reads it, knowing what it is by
// its bytes (Kind), and writes the copy the suite is to read (Copy):
//  - a zip package: the package's map, its relationships (targets resolved as the suite
//    resolves them), the workbook and its relationships, then the shared strings, the
//    styles and every sheet the workbook lists, whatever type the map gives them: each
//    unpacks to its recorded size and CRC and is well-formed XML that nests at most 256
//    deep and declares no DTD; a target that names no part, a part encrypted, packed in a
//    method not read or in an encoding that cannot be read is refused, naming the part.
//    The copy (".xlsx") is a package of those parts alone, under names of our own, with a
//    map and relationships written anew; other parts (drawings, comments, media, macros)
//    are neither read nor copied;
//  - a compound file (".xls"): its header, sector tables, directory and workbook stream
//    read as sound (CompoundFault), from the copy;
//  - one XML document (".xml"): the XML of 2003, a Workbook root in its namespace;
//  - an HTML document (".html"), its DOCTYPE no DTD;
//  - a text in the character set its bytes prove (TextDecision), with its Separator:
//    its copy (".csv") is the text decoded into UTF-8 (Charset Utf8); a text whose set
//    is not decided is refused naming the candidates;
//  - an empty file, or any other: refused.
// Any other single document's copy is its bytes as they were read. A file that cannot be opened
// is sound here, without a copy: the suite's run reports it. Ends early, not sound and
// without a reason, once `stopped` says so (asked between blocks, and while the package's
// directory is looked for); `done`, when given, follows the bytes of the file read so far.
WorkbookCheck CheckWorkbook(const std::string& path, const std::function<bool()>& stopped = {},
                            std::atomic<int64_t>* done = nullptr);

} // namespace dv
