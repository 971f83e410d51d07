// What the writing half of the workbook bridge (CXlsSub's export and CSV calls,
// office/bridge/WorkbookWrite.cpp) takes and gives besides the bridge itself: the rows of a list
// export, the export types and a workbook's limits, a workbook held for its caller to
// place, and the rules of cell types and sheet names the writer keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicOutputFile.h"
#include "platform/Ui.h"

namespace dv {

// The rows of a result list for the list exports (cell texts, CP932). A GUI adapter
// fills it from a list control.
struct ExportList {
    std::vector<std::vector<std::string>> Rows;
};

// Export types of ExportToExcel.
namespace xls {
inline constexpr int ShowData = 1;       // the loaded data, shown
inline constexpr int ShowListQuoted = 2; // a list, its second column always text, shown
inline constexpr int SaveData = 3;       // the loaded data, saved under a path
inline constexpr int ShowFileList = 4;   // a list, shown
inline constexpr int ShowResultList = 5; // a list, shown
// The largest worksheet.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;
// The size of a workbook's parts from which it is packed with the zip64 extensions; 0
// restores the default, a little under 4 GiB (tests make it small).
void SetZip64From(uint64_t bytes);
} // namespace xls

// A workbook written whole but not yet under its name (WriteCsvFilesToWorkbook with
// `held`), for workbooks that are placed all or none. Place puts it there, replacing an
// existing file only when the user agreed to; dropped unplaced, it leaves nothing.
class HeldWorkbook {
public:
    // Cells written otherwise than given are told once it is in place.
    bool Place();
    const std::string& Target() const { return file_.Target(); }
    // The system's reason when Place failed.
    const std::string& LastError() const { return file_.LastError(); }

private:
    friend class CXlsSub;
    AtomicOutputFile file_;
    bool replace_ = false;
    UiOwner owner_ = nullptr;
    std::string changed_; // the lines that tell of changed cells
};

// The cell type the bridge writes: true when the text reads back byte-identical as a
// plain decimal number (optional "-", no leading zero except "0" or "0.x", no trailing
// zero after a point, at most 15 digits, no exponent, sign or separators otherwise).
bool IsPlainNumberText(std::string_view text);

// A sheet name by the workbook's rules, made of a text or a file name's bytes as the
// screen shows them (ShownText: UTF-8 as it is, CP932 as its characters): the characters
// [ ] : * ? / and the backslash and those that XML does not take (control characters)
// removed, apostrophes off both ends, at most 31 characters, not empty ("Sheet<n>"
// otherwise) and unique without regard to case among `taken` ("name(2)", ...).
std::string ExcelSheetName(std::string_view text, const std::vector<std::string>& taken, int number);

} // namespace dv
