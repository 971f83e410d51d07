// The office suite behind the workbook and document bridges: one headless run of the
// suite's converter over a batch of files (a run for each import the files are opened
// with, as the converter takes one for all the files of a run). Inputs are linked under
// unique names into a private folder, the suite writes its outputs into another, and
// every expected output is checked for (the converter ends with code 0 also when it
// wrote nothing). A run has a time limit and a memory limit past which the suite and its
// helpers are killed; while it runs the user waits through Ui::WaitFor, sees which file
// is being converted and may stop it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/TextDecode.h"
#include "platform/Ui.h"

namespace dv {

// Filters of the converter.
namespace office {
// Every sheet as displayed (number formats applied), UTF-8, each sheet to
// "<base>-<sheet>.csv": every cell of text quoted, so that a reader tells it from a value
// the suite shows its own way; a value quoted only where needed.
inline constexpr const char* CsvAllSheets =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,false,false,-1";
// The same for the first sheet alone.
inline constexpr const char* CsvFirstSheet =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,false,false,1";
// A workbook package (Excel 2007-365), which keeps the values the suite computed.
inline constexpr const char* ExcelPackageExport = "xlsx:Calc MS Excel 2007 XML";
// A document's text, UTF-8 with a byte-order mark and LF line ends.
inline constexpr const char* TextUtf8 = "txt:Text (encoded):UTF8";
// PDF/A-1 of a text document.
inline constexpr const char* PdfA =
    "pdf:writer_pdf_Export:{\"SelectPdfVersion\":{\"type\":\"long\",\"value\":\"1\"}}";
// A word-processor document of the binary format.
inline constexpr const char* WordDocument = "doc:MS Word 97";
// Input filter that opens an HTML file as a text document.
inline constexpr const char* HtmlAsText = "HTML (StarWriter)";
// The spreadsheet imports, one for each kind of workbook: the Office Open XML package,
// the binary workbook of the compound file, the XML spreadsheet of 2003, and a delimited
// text (CsvImport, with the options CsvImportFilter gives; also the program's reading of
// a web page's tables).
inline constexpr const char* ExcelPackageImport = "Calc MS Excel 2007 XML";
inline constexpr const char* ExcelBinaryImport = "MS Excel 97";
inline constexpr const char* Excel2003XmlImport = "MS Excel 2003 XML";
inline constexpr const char* CsvImport = "Text - txt - csv (StarCalc)";
// Character sets of the CSV import, by the suite's numbers of them.
inline constexpr int CharsetMs932 = 60; // Japanese Windows (CP932)
inline constexpr int CharsetUtf8 = 76;  // UTF-8, with or without a byte-order mark
// The suite's number of a text's character set where the suite decodes every text of it
// into the same characters as the program (TextDecoder): CP932, with the NEC and IBM
// extensions and the user-defined area, and UTF-8. 0 for the others (EUC-JP's and
// ISO-2022-JP's extensions and UTF-16 without a mark are read otherwise): a text of
// those is given to the suite decoded into UTF-8. The suite reads a text of its own set
// faster than the same text in UTF-8.
int SuiteCharset(TextCode code);
// The CSV import of a text of `charset` whose fields are separated by `separator`,
// quoted with double quotes, read from its first line.
std::string CsvImportFilter(char separator, int charset);
} // namespace office

class OfficeSuite {
public:
    enum class Result {
        Done,       // the suite ran; each input's outputs are in Outputs (empty when it failed)
        NoSuite,    // the suite is not installed (or cannot be started)
        Failed,     // no private folder, or the suite ended abnormally
        TimedOut,   // killed at the time limit
        Cancelled,  // stopped by the user while waiting (nothing of the run is used)
        OverMemory, // killed as its processes held more than MemoryLimit
    };

    OfficeSuite() = default;
    // Removes the private folder of the last run with everything in it.
    ~OfficeSuite();
    OfficeSuite(const OfficeSuite&) = delete;
    OfficeSuite& operator=(const OfficeSuite&) = delete;

    // Parent of the window in which the user waits for the run.
    UiOwner Owner = nullptr;
    // Names shown while the run converts each input (the inputs' own names when empty):
    // the files the inputs stand for, whose time limit the run has at least.
    std::vector<std::string> ShownNames;

    // Converts every input with `filter` in one run (`inFilter`, when given, tells the
    // suite how to open them). Outputs()[i] lists what the suite made of input i, in the
    // order it wrote them (sheets in their workbook order).
    Result Convert(const std::vector<std::string>& inputs, const std::string& filter,
                   const std::string& inFilter = {});
    // The same with an import of its own for each input: imports[i] opens inputs[i]
    // (empty: the suite's own choice). The suite takes one import for all the files of a
    // run, so inputs of one import share a run and each further import is a run after
    // it, all within the time limit of the inputs together (the default one grown by a
    // start of the suite for each further import). recalculate[i] == 0 has the suite show
    // the formula results inputs[i] stores instead of recalculating it on load (a run of
    // its own, as the setting is the suite's); every input is recalculated by default.
    Result Convert(const std::vector<std::string>& inputs, const std::vector<std::string>& imports,
                   const std::string& filter, const std::vector<char>& recalculate = {});
    const std::vector<std::vector<std::string>>& Outputs() const { return outputs_; }
    // The same for a bridge that gathers the outputs of several inputs as one's after
    // the run (the sheets of a workbook given to the suite as a text each).
    std::vector<std::vector<std::string>>& Outputs() { return outputs_; }
    // What the suite reported of each input it could not open ("Error: …" of its
    // output), empty for the others.
    const std::vector<std::string>& Refusals() const { return refusals_; }
    // The private folder of the run (inputs of own making may be put there first).
    std::string MakeScratchFolder();

    // The converter program: "soffice" in PATH unless set (tests put a fake in its place;
    // an empty text restores the default).
    static void SetProgram(std::string program);
    static std::string Program();
    // Time limit of a run in milliseconds; 0 restores the default, which grows with the
    // number and size of the inputs.
    static void SetTimeLimit(int ms);
    // The time limit of a run over `inputs` (the one set, else the default).
    static int TimeLimitFor(const std::vector<std::string>& inputs);
    // The most memory the suite's processes may hold together (bytes); 0 restores the
    // default, a share of the machine's memory.
    static void SetMemoryLimit(int64_t bytes);
    static int64_t MemoryLimit();
    // The suite's own settings folder; empty (the default) is a folder in the work folder.
    static void SetProfileFolder(std::string folder);

private:
    void RemoveRunFolder();
    // One run of the suite over the inputs `which` (indexes into `inputs`), all opened
    // with `import` and recalculated on load or not, within `timeLimit` ms.
    Result RunOnce(const std::vector<std::string>& inputs, const std::vector<size_t>& which,
                   const std::string& import, bool recalculate, const std::string& filter, int timeLimit);

    std::string runFolder_;
    int runs_ = 0;
    size_t shownFirst_ = 0; // inputs converted by the earlier runs of a conversion
    std::vector<std::vector<std::string>> outputs_;
    std::vector<std::string> refusals_;
};

// The messages (string ids) by which a bridge reports a run of the suite that failed
// as a whole.
struct SuiteMessages {
    int NoSuite;  // the suite is missing or cannot be started
    int TimedOut; // it did not end within its time
    int Failed;   // it failed otherwise (past its memory limit: with the reason before it)
};

// Reports a run that failed as a whole with the bridge's message for it (nothing when the
// user stopped it); true when the run was done.
bool ReportSuiteResult(UiOwner owner, OfficeSuite::Result r, const SuiteMessages& messages);

// A file URL of a native path (bytes outside the unreserved set escaped).
std::string FileUrl(const std::string& path);

// Removes a folder with everything below it; true when it is gone.
bool RemoveFolderTree(const std::string& path);

} // namespace dv
