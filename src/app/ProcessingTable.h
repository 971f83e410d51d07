// The table of processing numbers: one row per number with its ribbon command,
// captions, the precondition the dispatcher checks and the rule that enables its
// ribbon button. Ribbon, dispatcher and the processing list all read this table.
#pragma once

#include <span>
#include <string>

namespace dv {

// What the dispatcher requires before a processing runs.
enum class Precondition {
    None,        // runs at once (works on files on disk or opens data itself)
    NoDataOpen,  // refused while data are loaded (30333)
    NoDataBatch, // refused while data are loaded (30079)
    Loaded,      // data loaded; multi-split mode and string-count window do not matter
    Ready,       // loaded, multi-split mode off, string-count window closed
    Multi,       // ready and more than one field
    Single,      // ready and one field
    CsvMulti,    // delimiter "," first, then multi
    TsvMulti,    // delimiter not "," first, then multi
    TwoFields,   // two or more selected fields first, then multi
    TxtToCsv,    // runs at once in multi-split mode, else loaded, window closed, one field
    FileStrings, // runs without data; with data the mode must be off and the window closed
};

// When a ribbon button is enabled.
enum class EnableRule {
    Always,
    NoData,
    Files,
    Ready,
    Multi,
    Single,
    Csv,
    Tsv,
    TwoFields,
    TxtToCsv,
    FileStrings,
    StringCount,
    // Commands of the frame that are no processing:
    SplitMode,     // loaded, no edit, window closed, one field (multi-split mode switch)
    NoStringCount, // the string-count window is closed
    Undo,          // an undo level exists and no field is edited
    Redo,          // a redo level exists and no field is edited
};

// The state of the loaded data that preconditions and enabling rules test.
struct DataState {
    bool Loaded = false;          // a working file exists
    bool Editing = false;         // a field is being edited in place
    bool MultiSplitMode = false;  // fixed-width split mode of one-field text
    bool StringCountOpen = false; // the modeless string-count window is shown
    int FieldCount = 0;           // 1 for undelimited text
    int SelectedFields = 0;       // marked fields among the first FieldCount
    std::string Delimiter = ",";  // current field delimiter
    bool UndoAvailable = false;
    bool RedoAvailable = false;
};

struct ProcessingEntry {
    int Number;           // processing number: 0 .. ShoriNameCount - 1, or a variant (1003, 1028)
    int CommandId;        // ribbon command
    const char* IdName;   // name of the command id
    const char* Category; // ribbon category
    const char* Panel;    // panel of the category ("" for the file commands)
    const char* Caption;  // button caption
    const char* Goal;     // goal phrase of the reverse-lookup category ("" when none)
    Precondition Pre;
    EnableRule Rule;
};

// Every processing number in the order of the processing names, variants after their base.
std::span<const ProcessingEntry> ProcessingTable();
const ProcessingEntry* FindProcessing(int number);
const ProcessingEntry* FindProcessingByCommand(int commandId);

// Processing name n (0 .. ShoriNameCount - 1) of the shared processing-name table, UTF-8;
// "" beyond it.
const char* ProcessingName(int number);
// "≪処理 %d≫　%s" with number + 1 and the name: the caption of dialogs and list items.
std::string ProcessingTitle(int number);

// Commands of the main frame that are no processing, with their enabling rule.
struct FrameCommand {
    int Id;
    const char* IdName;
    const char* Caption;
    EnableRule Rule;
};
std::span<const FrameCommand> FrameCommandTable();
const FrameCommand* FindFrameCommand(int id);

// A refusal: the message shown (prefix + string-table text); MessageId 0 = allowed.
struct Refusal {
    int MessageId = 0;
    const char* Prefix = "";
    explicit operator bool() const { return MessageId != 0; }
};

inline constexpr int MsgNoFile = 30052; // "ファイルがセットされていません"
inline constexpr int MsgWrongFileType = 30079; // "現在のファイルタイプでは、この処理はできません"
inline constexpr int MsgFileAlreadySet = 30333; // "すでにファイルがセットされているときは..."
inline constexpr int MsgTwoFieldsNeeded = 30334;
extern const char* const TwoFieldsPrefix; // "フィールドが"

// The dispatcher's check for processing `number`; numbers without a row are allowed.
Refusal CheckPrecondition(int number, const DataState& s);
Refusal CheckPrecondition(Precondition pre, const DataState& s);

// The ribbon's enabling rule.
bool IsEnabled(EnableRule rule, const DataState& s);
// Check mark of a processing button (the string-count button while its window is open).
bool IsChecked(EnableRule rule, const DataState& s);

} // namespace dv
