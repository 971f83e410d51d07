// The grid view's own commands: those that change the data (quick operations by
// menu command, deleting or keeping fields and records, field cut/copy/paste,
// transposition to a file, pasting text, the held-delimiter change) and those that
// only select, copy to the clipboard, move the view or change the display.
//
// Every rewrite is one processing through the store's output protocol with its own
// undo level; pasting text onto loaded data and the delimiter change rewrite the
// working file in place. The functions take the store and the view state they need;
// the window calls them and redraws as their results say.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

class AppState;
class WorkStore;
struct GridState;
class QuickViewHooks;

// ---- Command numbers ---------------------------------------------------------------
namespace cmd {
inline constexpr int RecDel = 465;  // ID_REC_DEL
inline constexpr int RecDel2 = 526; // ID_REC_DEL_2
inline constexpr int ID_REC_DEL = RecDel;
inline constexpr int ID_REC_DEL_2 = RecDel2;
inline constexpr int FieldDelete = 529;
inline constexpr int FieldKeep = 751;
inline constexpr int DeleteKey = 703;
inline constexpr int FieldCopy = 33820;
inline constexpr int FieldCut = 33821;
inline constexpr int FieldPasteLeft = 33824;
inline constexpr int FieldPasteRight = 33825;
inline constexpr int Paste = 499;
inline constexpr int SampleNoNumbers = 904;
inline constexpr int SampleNumbers = 905;
inline constexpr int DelimiterFirst = 532; // 532..551: the 20 held delimiters
inline constexpr int DelimiterLast = 551;
inline constexpr int InsertTextLeft = 917;
inline constexpr int InsertTextRight = 918;
inline constexpr int DateBase = 854;
inline constexpr int TopRecord = 469;
inline constexpr int EditFieldText = 594;
inline constexpr int CellToTerm1 = 631;
inline constexpr int CellToTerm2 = 632;
inline constexpr int SaveClipboard = 761;
inline constexpr int CellDsp = 704; // ID_CELL_DSP
inline constexpr int HideRno = 33792;
inline constexpr int HideKeta = 33793;
inline constexpr int KetaByte = 606;  // ID_KETA_BYTE
inline constexpr int KetaField = 607; // ID_KETA_FIELD
inline constexpr int SplitModeOff = 595;
inline constexpr int EditNext = 588;
inline constexpr int EditPrevious = 589;
// The ribbon's search group.
inline constexpr int ID_SEARCH_PREV = 554;
inline constexpr int ID_SEARCH_NEXT = 555;
inline constexpr int ID_SEARCH_SEL_PREV = 586;
inline constexpr int ID_SEARCH_SEL_NEXT = 585;
inline constexpr int ID_AND_BTN = 563;
inline constexpr int ID_OR_BTN = 564;
inline constexpr int ID_NOR_BTN = 584;
inline constexpr int ID_XOR_BTN = 587;
inline constexpr int ID_SEARCH_CHANGE = 603;
inline constexpr int ID_SEARCH_CLS = 557;
inline constexpr int ID_SEARCH_LIST = 653;
inline constexpr int ID_RE_SEARCH = 654;
inline constexpr int ID_HIT_DSP1 = 648;
inline constexpr int ID_HIT_DSP5 = 652;
} // namespace cmd

// ---- Quick operations by command ---------------------------------------------------------

// What a context-menu command starts: a quick operation of `Type`, or a pad operation.
struct QuickCommand {
    int Command;
    int Type;
    bool Pad; // RunPadOperation(Type)
};
// The entry of a command of the quick-operation table; null when it has none.
const QuickCommand* FindQuickCommand(int command);

// Runs quick operation `type` on the store's selection and the clicked cell (types
// 901-999 search the current field and need one; 3209 asks the base date through the
// hooks). The engine's result (1 done).
int RunQuickOperation(WorkStore& store, int& clickedRecord, int& clickedField, QuickViewHooks* hooks,
                      int type, int argument);
int RunPadOperation(WorkStore& store, int& clickedRecord, int& clickedField, QuickViewHooks* hooks, int type);

// The radio items (week start, first month, blank kind and position): sets the
// application member; false for any other command.
bool ApplyRadioCommand(AppState& app, int command);
// Whether a radio item is the current choice.
bool IsRadioChecked(const AppState& app, int command);

// ---- Deleting or keeping fields and records -------------------------------------------------

// Commands 529 (mode 1) and 751 (mode 2): nothing when every field or none is marked.
// 1 when the data changed.
int DeleteOrKeepMarkedFields(WorkStore& store, UiOwner owner, int mode);
// Deletes (mode 1) or keeps (mode 2) the marked fields as one processing. 1 when committed.
int RunWithoutFields(WorkStore& store, UiOwner owner, int mode);

enum class DeleteKeyAction { Nothing, Fields, Records };
// What the Delete key does with the selection (asks 30367 when records and fields are
// both selected).
DeleteKeyAction ChooseDeleteKeyAction(WorkStore& store, UiOwner owner);
// Commands 465 (type 2) and 526 (type 205): the quick operation, then the selection
// and the clicked cell cleared whatever its result. The engine's result.
int DeleteRecords(WorkStore& store, const GridState& grid, int& clickedRecord, int& clickedField,
                  QuickViewHooks* hooks, int type);
// After a record deletion (done or cancelled): no record selected, the top record
// kept where it can be.
void FinishRecordDeletion(WorkStore& store, const GridState& grid, int rememberedTop);

// ---- Field cut, copy and paste -------------------------------------------------------

// Cut (cut = 1) or copy: the field lists are set and the marked fields of all records
// go to the clipboard. No data change.
void TakeMarkedFields(WorkStore& store, GridState& grid, UiOwner owner, int cut);
// Pastes the taken fields before (side -1) or after (side 1) the current field as one
// processing. 1 when committed.
int PasteTakenFields(WorkStore& store, const GridState& grid, UiOwner owner, int side);

// ---- Transposition -----------------------------------------------------------------------

// Asks the file (and before overwriting one), writes line k = field k of every
// record, reports 30116 and offers the folder. 1 when written.
int TransposeToFile(WorkStore& store, UiOwner owner);
int WriteTransposedFile(WorkStore& store, UiOwner owner, const std::string& path);

// ---- Pasting text ------------------------------------------------------------------

// Appends CR LF lines of text to the data (asking 30054 when data are loaded) or opens
// them as new data. 1 when the data changed (the caller lays the grid out again).
int PasteText(WorkStore& store, UiOwner owner, const std::string& text);
// Opens the text as new data without a file of their own ("Untitled.csv"), the loaded
// data asked about and closed first. 1 when open.
int OpenTextAsNewData(WorkStore& store, UiOwner owner, const std::string& text);
// Clipboard text as data lines: CR LF line ends, one at the end.
std::string ClipboardTextAsLines(std::string_view text);
// The paste preview (UTF-8): the first 100 bytes (whole characters) and "…", or the
// whole text when it is not longer.
std::string PastePreview(const std::string& text);
// Command 499: the clipboard's text after question 30124. 1 when the data changed.
int PasteClipboardText(WorkStore& store, UiOwner owner);
// Commands 904 (numbered 0) and 905 (numbered 1): 20 lines of 10 blank fields.
std::string SampleText(int numbered);

// ---- Held delimiter --------------------------------------------------------------------

// Commands 532-551. 1 changed; 0 nothing to do; -1 refused because the character occurs
// in the data (the view is moved to its first line and `redraw` called before the message).
int ChangeHeldDelimiter(WorkStore& store, const GridState& grid, UiOwner owner, int command,
                        const std::function<void()>& redraw);

// ---- Selection text and clipboard copy --------------------------------------------------------

// Mode 1: the selected records whole; 2: the marked fields of all records; 3: the
// marked fields of the selected records. Records end in "\n"; useTab separates fields
// by TAB.
std::string GetSelectionText(WorkStore& store, UiOwner owner, int mode, int useTab);
// Commands 755-760, 762, 763 (and Ctrl+C = 757). 1 when text went to the clipboard;
// -1 when the command is not one of them.
int CopySelectionCommand(WorkStore& store, UiOwner owner, int command);
// Command 761: the clipboard's text saved unchanged to a chosen file.
int SaveClipboardTextToFile(UiOwner owner);

// ---- Selection, top record, search term, display ------------------------------------------------

// Commands 494, 496, 577-579, 635, 673, 776, 777. True when handled (the caller redraws).
bool ApplySelectionCommand(WorkStore& store, int command, int clickedRecord);
// Top record for a 1-based record number typed by the user.
int TopRecordForEntry(const WorkStore& store, const GridState& grid, int entry);
// Commands 631, 632: the clicked cell's text into search box which - 1. True when set.
bool CopyCellToSearchTerm(WorkStore& store, int clickedRecord, int clickedField, int which);
// Commands 704, 33792, 33793, 606, 607: the display setting changed (DspKeta written
// to the profile at once). True when the grid must be laid out again.
bool ApplyDisplayCommand(AppState& app, int command, int editing);

// The status-bar hint of a context-menu item (UTF-8); empty for other items.
std::string MenuHint(int item);

// Record reversal (42) of a single selected record: asks whether to take all
// records and on yes selects them. Returns false when the user declined.
bool ConfirmRecordReversal(UiOwner owner, int& selFirst, int& selLast, int recordCount);

// Rows and columns exchanged (44): in the view up to 2,000 records, else after the
// question 30135 into a file.
enum class TransposeTarget { View, File, Cancelled };
TransposeTarget ChooseTransposeTarget(UiOwner owner, int recordCount);

} // namespace dv
