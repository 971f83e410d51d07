// Records of the CSV files the office suite writes: UTF-8, fields separated by "," (or
// the separator the reader is given), a field with a separator, quote or line break
// enclosed in double quotes (a quote inside doubled), and every text cell so enclosed
// (office::CsvAllSheets). Line ends are LF, CR LF or CR; the last record may lack one.
// The same reader is the program's own reading of a text the suite is given (the
// check's copy, decoded from its character set as read), by the rules the suite is told:
// its separator, double quotes, from the first line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/TextStream.h"
#include "platform/TextDecode.h"

namespace dv {

class SuiteCsvReader {
public:
    explicit SuiteCsvReader(char separator = ',') : separator_(separator) {}
    ~SuiteCsvReader();
    SuiteCsvReader(const SuiteCsvReader&) = delete;
    SuiteCsvReader& operator=(const SuiteCsvReader&) = delete;

    // Opens a file; `code`, when given, is its character set, whose bytes are decoded
    // into UTF-8 as they are read (a byte-order mark dropped). False when the file cannot
    // be opened (Failed, the reason in Error).
    bool Open(const std::string& path, std::optional<TextCode> code = std::nullopt);
    // The next record's fields (UTF-8, quotes removed); false at the end, and at a read
    // that failed (Failed), which gives no record, not even the part read of one.
    // `quoted`, when given, gets for each field whether it began with a quote.
    bool Next(std::vector<std::string>& fields, std::vector<char>* quoted = nullptr);
    // A read (or the open) failed: the records given so far are not the whole file.
    bool Failed() const { return !error_.empty(); }
    // The system's reason for the failure; empty while none.
    const std::string& Error() const { return error_; }
    // False once the file showed it is no CSV text of the suite's (a NUL byte outside
    // quotes, bytes that are not UTF-8, or a quoted field still open at the end), or could not be read
    // whole (Failed).
    bool Valid() const { return valid_ && !Failed(); }

private:
    int Get();
    int Peek();
    void Fail(int error);
    size_t ReadBlock();
    bool Fill();

    std::FILE* file_ = nullptr;
    ByteBuffer buf_;
    std::unique_ptr<TextDecoder> decoder_;
    std::string decoded_;
    const char* data_ = nullptr; // the bytes being read: buf_'s, or decoded_'s
    size_t pos_ = 0, end_ = 0;
    bool ended_ = false;
    char separator_;
    bool valid_ = true;
    std::string error_;
};

// What the suite wrote of a sheet: its number of records, the largest field count (what
// the sheet used) and whether any field holds text.
struct SuiteCsvShape {
    int64_t Records = 0;
    int Columns = 0;
    bool HoldsText = false;
};

// The shape of the file at `path`; false when it cannot be read whole (the system's
// reason in `error`) or is no CSV text (SuiteCsvReader::Valid; `error` empty). `each`,
// when given, gets every record's fields once the shape has taken them (it may change
// them): a pass that measures the file and writes it at once, whose output is to be kept
// only when the measure is true.
[[nodiscard]] bool MeasureSuiteCsv(const std::string& path, SuiteCsvShape& shape, std::string& error,
                                   const std::function<void(std::vector<std::string>&)>& each = {});

// "オフィススイートが書き出したシートを読み込めませんでした（reason）": why the sheets of
// a workbook cannot be taken when one of them cannot be read whole; empty for an empty
// reason (a sheet that is no CSV text).
std::string SheetUnreadReason(const std::string& error);
// Why a sheet that MeasureSuiteCsv returned false for cannot be taken: SheetUnreadReason
// of the system's reason, or, without one, that the sheet is no CSV text.
std::string SheetMeasureFailure(const std::string& error);

// The first difference between the sheet the suite wrote of a text (`sheet`) and the
// program's own reading of that text (`text`: the copy the suite was given, fields
// separated by `separator`, decoded from `code` where given, else UTF-8 as it stands), or nothing when they
// agree: the rows, the fields of each row up to its last non-empty one, and every cell of text equal (a line
// break in a cell as LF, as the suite writes it). A cell the suite took as a value (a number, a date, a time,
// a truth value, a formula's number: written unquoted) it shows its own way ("001" as
// 1), and is not compared. Where one side ends first, the other's further rows must be
// empty. The reason names the row, the field and both texts, cut short, the program's
// side as `ownName` (the text, or the page its reading was made of). A side that cannot
// be read whole is a difference that names the side and the system's reason. The two
// sides are read ahead at once, each on a worker of its own.
std::optional<std::string> TextSheetDifference(const std::string& sheet, const std::string& text,
                                               char separator, const std::string& ownName = "テキスト",
                                               std::optional<TextCode> code = std::nullopt);

// How TextSheetDifference names a cell that differs: 1-based `row` and `field`, the
// program's text of it (its side named `ownName`) and the suite's, each cut short.
std::string CellDifference(int64_t row, size_t field, const std::string& ownName, const std::string& own,
                           const std::string& suite);

// The range of a read of sheets: 1-based and inclusive; a last value beyond the sheet
// (2147483647 for "to the end") is clipped to what the sheet used.
struct SheetRange {
    int SheetFrom, SheetTo, RowFrom, RowTo, ColFrom, ColTo;
    bool StopAtBlankRow;
    char Delimiter;
};

// What a read of the range of a sheet the suite wrote finds: lines, an empty sheet (one
// row by one column without a value, or no column of the range in it), or a failure: the
// sheet could not be read whole or is no CSV text.
enum class SheetLines { Read, Empty, Failed };

// Whether the range of the sheet holds lines, without reading them.
[[nodiscard]] SheetLines SheetRangeUse(const std::string& csv, const SheetRange& range, std::string& error);

// A cell text as the data hold it: CP932, without line breaks and without the delimiter.
std::string DataCellText(const std::string& utf8, char delimiter);

// Reads the range of one sheet the suite wrote: each row becomes a line of the cell
// texts joined by the delimiter, given to `sink`; with StopAtBlankRow the first row of
// empty texts ends the sheet. Empty (nothing read) for an empty sheet. Failed, the
// reason in `error` (SheetUnreadReason), when the sheet could not be read whole: the
// lines given before then are no whole sheet and are not to be kept.
[[nodiscard]] SheetLines ReadSheetLines(const std::string& csv, const SheetRange& range,
                                        const std::function<void(const std::string&)>& sink,
                                        std::string& error);

} // namespace dv
