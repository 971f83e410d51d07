/*
 * Runs one quick operation on the loaded table: it either rewrites the records or walks along one
 * column looking for a record. RunQuickOperation makes an engine for a single call and sends check
 * types to FindBreakInColumn and other types to ExecuteQuickOperation, which hands pad types to
 * PadFieldsToLongest. A rewrite reads the working file from its start, writes records between
 * BeginOutput and CommitOutput, then sets Modified and has the layout recomputed. Refusals,
 * cancelled questions and failed commits return 0 without setting Modified. A check writes no
 * output; it moves the clicked record to the one it finds.
 */
#include "view/ShoriSub.h"

#include <algorithm>
#include <cstdio>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/OldNew.h"
#include "common/ProgressScope.h"
#include "common/RandomText.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "view/QuickOps.h"
#include "view/TargetRange.h"

namespace dv {
namespace {

// An output record of the transposition must stay below this many bytes.
constexpr size_t kTransposeLimit = 29999;

// With hi below lo the result is lo, because the lower bound is applied last.
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}

// Counts by repeated division: 105, 10, 1 gives 3. Zero and negative values never enter the loop
// and give 1.
int DigitCount(long long v) {
    int n = 1;
    while (v >= 10) v /= 10, ++n;
    return n;
}

// %g keeps six significant digits and drops trailing zeros, so an interval of 1.0 reads "1" and
// 0.5 reads "0.5".
std::string FormatG(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

// ---- Target and hooks -------------------------------------------------------------------

QuickTarget QuickTarget::Of(WorkStore& store, int& clickedRecord, int& clickedField) {
    // The marks go in as a pointer into the store's own container, so the store must outlive the
    // target.
    return QuickTarget{store.SelFirstRecord, store.SelLastRecord, store.FieldMarks.data(),
                       store.CurrentField,   clickedRecord,       clickedField};
}

void QuickViewHooks::ScrollToCell(int record, int /*column*/) {
    // Without a grid no row is shown: the record becomes the top one.
    if (Store) Store->TopRecord = EnsureRecordVisibleTop(record, Store->TopRecord, 0, Store->RecordCount);
}

// ---- Character kinds ------------------------------------------------------------------

int CharClassOfFirstChar(std::string_view text) {
    // The code returned is compared for equality in the checks 915 and 916. Single-byte characters
    // give 1 to 9, double-byte ones 21 to 29, and an empty text gives 0, a kind of its own.
    if (text.empty()) return 0;
    const auto c = static_cast<unsigned char>(text[0]);
    // A lead byte with nothing after it is no double-byte character; it drops to the single-byte
    // tests, matches none of them and ends as 9.
    if (IsCp932Lead(c) && text.size() > 1) {
        const auto t = static_cast<unsigned char>(text[1]);
        // Lead and trail byte form one number for the range test: the bytes 83 41 (ア) become
        // 0x8341, which lies within 0x8340 to 0x8396 and gives 21.
        const int code = c << 8 | t;
        if (code == 0x815B || (code >= 0x8340 && code <= 0x8396)) return 21;
        if (c == 0x82) {
            if (t >= 0x4F && t <= 0x58) return 22;
            if (t >= 0x60 && t <= 0x79) return 23;
            if (t >= 0x81 && t <= 0x9A) return 24;
            if (t >= 0xA0 && t <= 0xF1) return 25;
        }
        // CP932 keeps its kanji from lead byte 0x88 upwards; the symbol and foreign-letter rows
        // before it end as 29.
        if (c >= 0x88) return 26;
        return 29;
    }
    if (c >= '0' && c <= '9') return 1;
    if (c >= 'A' && c <= 'Z') return 2;
    if (c >= 'a' && c <= 'z') return 3;
    if (c >= 0xA6 && c <= 0xDF) return 4;
    return 9;
}

// ---- Engine ------------------------------------------------------------------------------

CShoriSub::CShoriSub(WorkStore& view, QuickTarget target, QuickViewHooks* hooks)
    : OwnerView(view), target_(target), hooks_(hooks ? hooks : &defaultHooks_) {
    // The hooks scroll through this pointer when there is no grid. A hooks object given by the
    // caller keeps it after the engine is gone, so it must not be used beyond the store's life.
    hooks_->Store = &view;
}

bool CShoriSub::RefuseEmptyData() {
    // Passing this test guarantees at least one record, which the range clamps to RecordCount - 1
    // rely on.
    if (OwnerView.IsLoaded() && OwnerView.RecordCount > 0) return false;
    MessageBoxById(hooks_->Owner(), "", 30082, mb::Ok | mb::IconInformation);
    return true;
}

bool CShoriSub::AllFieldsMarked() const {
    // Without fields the loop below would find nothing unmarked and answer true.
    if (OwnerView.FieldCount <= 0) return false;
    for (int f = 0; f < OwnerView.FieldCount; ++f)
        if (!target_.FieldMarks[f]) return false;
    return true;
}

std::string CShoriSub::FieldText() {
    // A full selection is written as a range instead of a list: five fields give 1, the dash, 5.
    // The text is CP932; callers convert it for messages but store it in the profile as it is.
    if (AllFieldsMarked()) return "1" + RangeDash() + std::to_string(OwnerView.FieldCount);
    return MarkedFieldsText(Selection());
}

SelectionRef CShoriSub::Selection() {
    return {target_.SelFirstRecord, target_.SelLastRecord, target_.FieldMarks,
            target_.CurrentField,   OwnerView.RecordCount, OwnerView.FieldCount};
}

void CShoriSub::SelectFoundRecord(int record) {
    // FindBreakInColumn starts at ClickedRecord, so repeating a check continues from the record
    // found here.
    target_.ClickedRecord = record;
    target_.ClickedField = target_.CurrentField;
    hooks_->ScrollToCell(record, 0);
}

// Changes the marked fields within the row and returns the joined record. The mode picks the
// family of conversion and type its variant; ExecuteQuickOperation pairs the two. Unmarked fields,
// and a mode without a case, leave the text unchanged.
std::string CShoriSub::ConvertMarkedFields(FieldRow& row, int mode, int type) {
    AppState& app = App();
    for (int j = 0; j < row.Count; ++j) {
        if (!row.Marks[j]) continue;
        std::string& f = row.Fields[j];
        switch (mode) {
        case 0:
            f = KanjiUnitsToNumber(f);
            break;
        case 1:
            f = ReverseText(f);
            break;
        case 2:
            f = StripLeadingZeros(f);
            break;
        case 3:
            f = PrependPrefectureCode(f, type);
            break;
        case 4:
            f = ConvertDateFormat(app, f, type);
            break;
        case 5:
            f = RadixField(f, type);
            break;
        case 6:
            f = ConvertTimeFormat(f, type);
            break;
        case 45:
            f = WeekdayField(app, f, type);
            break;
        case 46:
            // BaseDate must be set before the run; RunQuickOperation asks for it when the type is
            // 3209.
            f = AgeField(app, f, type, BaseDate);
            break;
        case 47:
            f = WeekNumberField(app, f, type);
            break;
        case 48:
            f = NthDayField(app, f, type);
            break;
        default:
            break;
        }
    }
    return row.Join();
}

int CShoriSub::ExecuteQuickOperation(int type, int argument) {
    // Pad and check types leave here, before the known-type test and the preparation below,
    // because they have their own passes over the data.
    if (quick::IsPadType(type)) return PadFieldsToLongest(type);
    if (quick::IsCheckType(type))
        return target_.CurrentField < 0 ? 0 : FindBreakInColumn(type, target_.CurrentField);
    if (!quick::IsKnownType(type)) return 0;

    AppState& app = App();
    Ui& ui = app.GetUi();
    Profile& prof = app.GetProfile();
    WorkStore& st = OwnerView;
    const UiOwner owner = hooks_->Owner();

    // 1. Ribbon types record their processing number even when then cancelled.
    if (const int no = quick::RibbonShoriNo(type); no >= 0) prof.WriteInt("Last", "ShoriNo", no);
    // Stands before the range steps, whose clamps need at least one record.
    if (RefuseEmptyData()) return 0;

    // 2. A field type without a current field restores the kept selection.
    const bool fieldType = quick::IsFieldType(type);
    // Marks restored from the profile are not yet on screen, so the grid is redrawn before the
    // confirmation names them.
    if (fieldType && target_.CurrentField == -1) {
        if (!TargetRange{Selection(), prof}.ApplySavedSelection(1, 1)) return 0;
        hooks_->RedrawGrid();
    }

    // 3. Target records.
    const bool whole = quick::IsWholeFileType(type);
    // Without a record selection, or for a whole-file type, the range is the complete file. Both
    // ends are 0-based and inclusive.
    int first = 0, last = st.RecordCount - 1;
    if (!whole && target_.SelFirstRecord != -1) {
        // A selection that reaches past the data is cut to it: 7 to 14 in ten records becomes 7 to
        // 9. The last record is clamped against the already clamped first one, so the range never
        // turns round.
        first = Clamp(target_.SelFirstRecord, 0, st.RecordCount - 1);
        last = Clamp(target_.SelLastRecord, first, st.RecordCount - 1);
    }

    // 4. Summary.
    std::string recordText, fieldText, summary;
    if (!whole) {
        recordText = RecordRangeText(first, last);
        summary = "対象レコード : " + Cp932ToUtf8(recordText) + "\n";
    }
    if (fieldType) {
        fieldText = FieldText();
        summary += "対象フィールド : " + Cp932ToUtf8(fieldText) + "\n";
    }
    if (!summary.empty()) summary += "\n上記の範囲で";
    summary += quick::ConfirmationName(type);

    // 5. Confirmation.
    int firstSerial = 1;
    // The question for the first number takes the place of the confirmation; cancelling it ends
    // the operation before anything is stored.
    if (type == 1) {
        if (!hooks_->AskFirstSerialNumber(firstSerial)) return 0;
    } else if (first == last && ((type >= 6 && type <= 13) || type == 805 || type > 1000)) {
        // A target of one record may just be where the cursor stands, so the question offers three
        // ways: Yes keeps that record, No widens the range to the whole file, anything else
        // cancels. With ten records and first = last = 4, No gives 0 to 9.
        const int answer = MessageBoxById(owner, summary, 30314, mb::YesNoCancel | mb::IconQuestion);
        if (answer == mb::IdNo) {
            first = 0;
            last = st.RecordCount - 1;
        } else if (answer != mb::IdYes) {
            return 0;
        }
    } else if (type != 7) {
        // Type 7 is left out of this question because step 7 shows it the same summary in a
        // question of its own.
        if (MessageBoxById(owner, summary, 30097, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 0;
    }

    // 6. Keep the selection for a later operation without a current field.
    prof.WriteString("Last", "SelRecord", recordText);
    prof.WriteString("Last", "SelField", fieldText);

    // 7. Preparation.
    int serialWidth = 1;
    // One width serves the whole file, so that the serials line up: starting at 1 with 250 records
    // the sum is 251, the width 3 and the first serial "001". A sum of zero or less falls back to
    // width 1.
    if (type == 1)
        serialWidth = firstSerial + st.RecordCount > 0 ? DigitCount(firstSerial + st.RecordCount) : 1;
    int oldToNew = 1, pairCount = 0;
    std::vector<std::string> oldForms, newForms;
    if (type == 7) {
        // Yes and No both go on and choose the direction, Yes for old to new and No for new to
        // old; any other answer cancels.
        const int answer = MessageBoxById(owner, summary, 30132, mb::YesNoCancel | mb::IconQuestion);
        if (answer != mb::IdYes && answer != mb::IdNo) return 0;
        oldToNew = answer == mb::IdYes ? 1 : 0;
        oldForms.assign(MaxOldNewPairs, {});
        newForms.assign(MaxOldNewPairs, {});
        pairCount = GetOldNewPairsToArrays(oldForms, newForms);
    }
    // Tested before BeginOutput, so a refusal has no output to drop. A count of exactly MaxFields
    // still passes.
    if (type == 5 && st.RecordCount > MaxFields) {
        // Each record becomes a field of the output, which can hold no more than MaxFields.
        MessageBoxById(owner, "逆転の結果、フィールド数が", 30136, mb::Ok | mb::IconError);
        return 0;
    }

    // 8, 9. Status text and output.
    const std::string status = quick::StatusText(type) + "中...";
    ui.SetStatusInfo(status);
    app.StatusInfoText = status;
    // OutputFile is dereferenced only after this has succeeded. From here on the run must end in
    // CommitOutput or DropOutput.
    if (!st.BeginOutput(owner)) return 0;

    // 10.
    const int step = InitProgress(st.RecordCount);
    TextStream& in = *st.WorkingFile;
    TextStream& out = *st.OutputFile;
    // The working file is shared with other readers such as ReadRecord, so its position is set and
    // not assumed.
    in.Seek(0);
    const std::string& delim = app.FieldDelimiter;
    const int fieldCount = std::max(st.FieldCount, 1);
    std::vector<std::string> fields(static_cast<size_t>(fieldCount));
    const std::string insertText = (type == 103 || type == 104) ? prof.GetString("TextIns", "Text", "") : "";
    std::vector<std::string> block;
    std::vector<std::vector<std::string>> lists;
    // The transposition holds the whole table in memory. Cells start empty, so a record with fewer
    // fields still supplies an empty value for the missing ones and the columns stay aligned.
    if (type == 5) lists.assign(static_cast<size_t>(st.RecordCount), std::vector<std::string>(fieldCount));
    int64_t replacements = 0;

    // The numbering record goes out ahead of the data: three fields with a comma give "1,2,3", and
    // the file grows by one record.
    if (type == 105) {
        std::string numbers;
        for (int f = 1; f <= st.FieldCount; ++f) {
            if (f > 1) numbers += delim;
            numbers += std::to_string(f);
        }
        out.WriteLine(numbers);
    }

    // 11. One record at a time.
    std::string line;
    // Reads on past the last target record, since the records outside the range must be copied to
    // the output too.
    for (int i = 0; in.ReadLine(line); ++i) {
        const bool inRange = i >= first && i <= last;
        switch (type) {
        case 1: {
            char head[32];
            // Zero-pads to the common width: first serial 1, width 3 and i = 4 give "005". The
            // range is not consulted, so every record gets a number.
            std::snprintf(head, sizeof head, "%0*d", serialWidth, firstSerial + i);
            out.WriteLine(head + delim + line);
            break;
        }
        case 2:
            // Deletion is done by not copying: target records are simply left out. Type 205 below
            // is the reverse and keeps just the target.
            if (!inRange) out.WriteLine(line);
            break;
        case 205:
            if (inRange) out.WriteLine(line);
            break;
        case 3:
        case 4:
            if (!inRange) {
                out.WriteLine(line);
                break;
            }
            // Target records are held back until the last one has arrived and then written
            // together. This relies on last being clamped to an existing record; otherwise the
            // block would never be written.
            block.push_back(line);
            if (i == last) {
                if (type == 3) {
                    // The loop includes the original, so argument 2 writes the block three times
                    // and 0 or less writes it once. The block repeats as a whole: A B A B, not A A
                    // B B.
                    for (int copy = 0; copy <= std::max(argument, 0); ++copy)
                        for (const auto& r : block) out.WriteLine(r);
                } else {
                    for (auto it = block.rbegin(); it != block.rend(); ++it) out.WriteLine(*it);
                }
            }
            break;
        case 5:
            // The guard keeps a file with more lines than RecordCount from writing outside the
            // table. Nothing is output yet; step 12 writes the result.
            if (i < static_cast<int>(lists.size())) {
                const int c = std::min(st.CountFieldsInLine(line), st.FieldCount);
                SplitToArray(line, lists[i], c, delim);
            }
            break;
        case 6: {
            const int c = std::min(st.CountFieldsInLine(line), st.FieldCount);
            if (!inRange || c <= 1) {
                out.WriteLine(line);
                break;
            }
            SplitFields(line, fields, fieldCount, c, delim);
            // Collects the marked fields this record really has; a short record mirrors just
            // those.
            std::vector<int> marked;
            for (int f = 0; f < c; ++f)
                if (target_.FieldMarks[f]) marked.push_back(f);
            // The new order is built in a copy while the values are read from fields, so a value
            // already moved is not read again. With A,B,C,D and fields 1, 3 and 4 marked, the
            // outer two change places and the middle one stays: D,B,C,A.
            std::vector<std::string> rebuilt(fields.begin(), fields.begin() + c);
            for (size_t m = 0; m < marked.size(); ++m)
                rebuilt[marked[m]] = fields[marked[marked.size() - 1 - m]];
            FieldRow row{rebuilt, c, target_.FieldMarks, delim};
            out.WriteLine(row.Join());
            break;
        }
        case 101:
        case 102:
        case 103:
        case 104: {
            // No range test here: the new field goes into every record, so that the columns stay
            // aligned.
            const int c = std::min(st.CountFieldsInLine(line), fieldCount);
            SplitFields(line, fields, fieldCount, c, delim);
            // With A,B and the second field marked, 101 gives "A,,B" and 102 gives "A,B,". With
            // the insert text X, 103 gives "A,X,B" and 104 gives "A,B,X".
            std::string rebuilt;
            for (int f = 0; f < c; ++f) {
                if (f) rebuilt += delim;
                if (!target_.FieldMarks[f])
                    rebuilt += fields[f];
                else if (type == 101)
                    rebuilt += delim + fields[f];
                else if (type == 102)
                    rebuilt += fields[f] + delim;
                else if (type == 103)
                    rebuilt += insertText + delim + fields[f];
                else
                    rebuilt += fields[f] + delim + insertText;
            }
            out.WriteLine(rebuilt);
            break;
        }
        case 105:
            out.WriteLine(line);
            break;
        default: {
            if (!inRange) {
                out.WriteLine(line);
                break;
            }
            // A record may have fewer fields than the table; c limits the split and the row to
            // those present, while fieldCount keeps the index inside the vector.
            const int c = std::min(st.CountFieldsInLine(line), fieldCount);
            SplitFields(line, fields, fieldCount, c, delim);
            FieldRow row{fields, c, target_.FieldMarks, delim};
            std::string rebuilt;
            // The ranges choose the conversion; a known type that no test takes ends in the time
            // conversion of the last branch. A new type therefore needs its own test before that
            // branch. The count in replacements runs on over the records for the message after the
            // commit.
            if (type == 7)
                rebuilt =
                    ReplaceOldNewKanjiInFields(row, replacements, oldToNew, oldForms, newForms, pairCount);
            else if (type == 8)
                rebuilt = ConvertMarkedFields(row, 2, type);
            else if (type == 10 || type == 11)
                rebuilt = GroupDigitsInFields(row, type == 10);
            else if (type == 12 || type == 13)
                rebuilt = PhoneHyphensInFields(row, type == 12);
            else if ((type >= 15 && type <= 17) || type == 153)
                rebuilt = RemoveBlanksInFields(app, row, type);
            else if (type == 18 || (type >= 182 && type <= 186))
                rebuilt = CompareTextFields(app, row, type, target_.CurrentField);
            else if (type == 19)
                rebuilt = ConvertMarkedFields(row, 1, type);
            else if (type == 805)
                rebuilt = StripNumberZerosInFields(row);
            else if (type >= 1001 && type <= 1006)
                rebuilt = KanjiUnitsInFields(row, type - 1001);
            else if (type == 1020)
                rebuilt = ConvertMarkedFields(row, 0, type);
            else if (type >= 2000 && type <= 2003)
                rebuilt = ConvertMarkedFields(row, 3, type);
            else if (type >= 3000 && type <= 3029)
                rebuilt = ConvertMarkedFields(row, 4, type);
            else if (type >= 3101 && type <= 3108)
                rebuilt = ConvertMarkedFields(row, 45, type);
            else if (type >= 3200 && type <= 3209)
                rebuilt = ConvertMarkedFields(row, 46, type);
            else if (type >= 3301 && type <= 3302)
                rebuilt = ConvertMarkedFields(row, 47, type);
            else if (type >= 3401 && type <= 3412)
                rebuilt = ConvertMarkedFields(row, 48, type);
            else if (type >= 4001 && type <= 4006)
                rebuilt = ConvertMarkedFields(row, 5, type);
            else
                rebuilt = ConvertMarkedFields(row, 6, type);
            out.WriteLine(rebuilt);
            break;
        }
        }
        // The position is capped at 100 because the division may leave more steps than the bar
        // has.
        if ((i + 1) % step == 0) ui.SetProgressPos(std::min((i + 1) / step, 100));
    }

    // 12. The transposed records: field j of every record becomes record j.
    if (type == 5) {
        std::string rec;
        // Two records "a,b,c" and "d,e,f" come out as "a,d", "b,e" and "c,f".
        for (int j = 0; j < st.FieldCount; ++j) {
            rec.clear();
            for (size_t r = 0; r < lists.size(); ++r) {
                if (r) rec += delim;
                rec += lists[r][j];
            }
            // The length counts the delimiters, and 29998 bytes is the longest record accepted.
            // Earlier output records may already be written by now, so the output is dropped and
            // the data stay as they were.
            if (rec.size() >= kTransposeLimit) {
                ui.SetStatusInfo("");
                app.StatusInfoText.clear();
                ui.SetProgressPos(0);
                MessageBoxById(owner, "逆転の結果、レコード長が", 30136, mb::Ok | mb::IconError);
                st.DropOutput();
                return 0;
            }
            out.WriteLine(rec);
        }
    }

    // 13. Commit.
    if (!st.CommitOutput(owner, 0)) return 0;
    ShowProcessingTime(app);
    ui.SetProgressPos(0);
    if (type == 7) MessageBoxById(owner, GroupDigits(replacements), 30066, mb::Ok | mb::IconInformation);
    st.Modified = 1;
    // Records and fields may have changed in number and width, so a mere redraw would not do.
    hooks_->RecalcLayout();
    return 1;
}

// ---- Pad operations ----------------------------------------------------------------------

int CShoriSub::PadFieldsToLongest(int type) {
    // The method can also be called directly, so it tests the type again.
    if (!quick::IsPadType(type)) return 0;
    if (RefuseEmptyData()) return 0;
    AppState& app = App();
    Ui& ui = app.GetUi();
    Profile& prof = app.GetProfile();
    WorkStore& st = OwnerView;
    const UiOwner owner = hooks_->Owner();

    int first = 0, last = st.RecordCount - 1;
    if (target_.SelFirstRecord != -1) {
        first = Clamp(target_.SelFirstRecord, 0, st.RecordCount - 1);
        last = Clamp(target_.SelLastRecord, first, st.RecordCount - 1);
    }
    const std::string recordText = RecordRangeText(first, last);
    const std::string fieldText = FieldText();
    const std::string summary = "対象レコード : " + Cp932ToUtf8(recordText) + "\n" +
                                "対象フィールド : " + Cp932ToUtf8(fieldText) + "\n\n上記の範囲で" +
                                quick::ConfirmationName(type);
    // Stored before the question, so the selection is kept even when the answer is No.
    prof.WriteString("Last", "SelRecord", recordText);
    prof.WriteString("Last", "SelField", fieldText);
    if (MessageBoxById(owner, summary, 30097, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 0;

    const int fieldCount = std::max(st.FieldCount, 1);
    std::vector<std::string> fields(static_cast<size_t>(fieldCount));
    // Longest length found per field, in bytes; fields that are not marked stay at 0.
    std::vector<int> longest(static_cast<size_t>(fieldCount), 0);
    const std::string& delim = app.FieldDelimiter;
    ui.SetStatusInfo("予備調査中...");
    app.StatusInfoText = "予備調査中...";
    TextStream& in = *st.WorkingFile;
    in.Seek(0);

    // Measuring pass over the target records.
    std::string line;
    // Measuring can stop at the last target record. Those before the first are still read, since
    // the file is read in sequence, but not measured.
    for (int i = 0; i <= last && in.ReadLine(line); ++i) {
        if (i < first) continue;
        const int c = std::min(st.CountFieldsInLine(line), fieldCount);
        SplitFields(line, fields, fieldCount, c, delim);
        for (int f = 0; f < c; ++f) {
            if (!target_.FieldMarks[f]) continue;
            // Bytes are counted, so a double-byte character counts as two.
            int len = static_cast<int>(fields[f].size());
            // For type 152 the length ends at the decimal point: "12.5" counts as 2. A number
            // without a point counts in full.
            if (type == 152)
                if (size_t dot = fields[f].find('.'); dot != std::string::npos) len = static_cast<int>(dot);
            longest[f] = std::max(longest[f], len);
        }
    }

    const char* status = type == 9 ? "最大フィールド長に合せて前部に'0'を付加中..."
                         : type == 151 ? "最長フィールド長に合せて前部に半角スペースを付加中..."
                                       : "数字として全部に半角スペース付加中...";
    ui.SetStatusInfo(status);
    app.StatusInfoText = status;
    if (!st.BeginOutput(owner)) return 0;
    const int step = InitProgress(st.RecordCount);
    // The measuring pass has moved the read position, so the file is read from its start a second
    // time.
    in.Seek(0);
    TextStream& out = *st.OutputFile;

    int padded = 0;
    for (int i = 0; in.ReadLine(line); ++i) {
        if (i < first || i > last) {
            out.WriteLine(line);
        } else {
            const int c = std::min(st.CountFieldsInLine(line), fieldCount);
            SplitFields(line, fields, fieldCount, c, delim);
            for (int f = 0; f < c; ++f) {
                if (!target_.FieldMarks[f] || static_cast<int>(fields[f].size()) >= longest[f]) continue;
                // With a longest length of 4, type 9 turns "12" into "0012".
                if (type == 9)
                    fields[f] = PadLeft(fields[f], longest[f], "0");
                else if (type == 151)
                    fields[f] = PadLeft(fields[f], longest[f], " ");
                else
                    fields[f] = PadIntegerPart(fields[f], longest[f], " ");
                // Counts changed fields and decides after the loop whether the output is worth
                // committing.
                ++padded;
            }
            FieldRow row{fields, c, target_.FieldMarks, delim};
            out.WriteLine(row.Join());
        }
        if ((i + 1) % step == 0) ui.SetProgressPos(std::min((i + 1) / step, 100));
    }

    // When no field was lengthened the output is dropped, and the data are neither replaced nor
    // marked as modified.
    if (padded == 0) {
        st.DropOutput();
        ui.SetStatusInfo("");
        app.StatusInfoText.clear();
        ui.SetProgressPos(0);
        MessageBoxById(owner, "", 30082, mb::Ok | mb::IconInformation);
        return 0;
    }
    if (!st.CommitOutput(owner, 0)) return 0;
    ShowProcessingTime(app);
    ui.SetProgressPos(0);
    st.Modified = 1;
    hooks_->RecalcLayout();
    return 1;
}

// ---- Data checks -------------------------------------------------------------------------

int CShoriSub::FindBreakInColumn(int type, int field) {
    AppState& app = App();
    WorkStore& st = OwnerView;
    const UiOwner owner = hooks_->Owner();
    int n = target_.ClickedRecord;
    // A comparison needs two records, so a table with a single one is refused without a message,
    // as is a clicked record outside the data.
    if (n < 0 || n >= st.RecordCount || st.RecordCount <= 1 || field < 0 || !st.IsLoaded()) return 0;

    // With Shift held the walk goes towards the first record. The key is read once, so releasing
    // it during the walk changes nothing.
    const bool upwards = hooks_->ShiftKeyDown();
    // The searches go round past the end of the data; the sequence checks 901, 917 and 918 stop
    // there, since the step from the last record to the first is no part of the order.
    const bool wrap = type >= 911 && type <= 916;
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    app.StartProcessingClock();

    bool found = false;
    int examined = 0;
    double previous = 0, stepValue = 0;
    int direction = 0; // 1 ascending, -1 descending
    std::string reference, prevText;
    int referenceKind = 0;
    std::string line;
    // The count bounds a walk that wraps, so no record is examined twice.
    while (examined < st.RecordCount) {
        if (!st.ReadRecord(n, line)) break;
        // GetToken takes a 1-based field number, while field is 0-based.
        const std::string text = GetToken(line, field + 1, delimiter);
        const bool firstOne = examined == 0;
        ++examined;
        switch (type) {
        case 901:
        case 917: {
            const double v = DecimalValue(ExtractNumber(text, 1, 1));
            if (type == 901) {
                // The first two records set the interval and testing begins with the third: 10,
                // 20, 30, 45 gives interval 10, and 45 differs from the expected 40. Walking
                // upwards the interval changes its sign.
                if (examined == 2)
                    stepValue = v - previous;
                else if (examined > 2 && v != previous + stepValue)
                    found = true;
            } else if (!firstOne) {
                // The first unequal pair sets the direction, and equal neighbours never break it.
                // For 3, 3, 5, 4 the direction stays open, becomes ascending at 5, and 4 is the
                // break.
                const double d = previous - v;
                if (direction == 0)
                    direction = d > 0 ? -1 : d < 0 ? 1 : 0;
                else if ((direction == -1 && d < 0) || (direction == 1 && d > 0))
                    found = true;
            }
            previous = v;
            break;
        }
        case 918:
            if (!firstOne) {
                // Texts are compared byte by byte, in the order of their character codes; the
                // direction is then settled as for numbers.
                const int cmp = text.compare(prevText) < 0 ? -1 : text == prevText ? 0 : 1;
                if (direction == 0)
                    direction = cmp;
                else if ((direction == 1 && cmp < 0) || (direction == -1 && cmp > 0))
                    found = true;
            }
            prevText = text;
            break;
        case 911:
            // The starting record is tested as well, because an empty cell needs no reference
            // value. The same holds for 912.
            found = text.empty();
            break;
        case 912:
            found = !text.empty();
            break;
        case 913:
        case 914:
            // The starting record supplies the value to compare with. After that 913 stops at the
            // next equal text and 914 at the next different one: with reference A and text B both
            // sides are false for 914, so the record is found.
            if (firstOne)
                reference = text;
            else
                found = (text == reference) == (type == 913);
            break;
        case 915:
        case 916: {
            // Works like 913 and 914 but on the kind of the first character: 915 stops at the same
            // kind, 916 at another.
            const int kind = CharClassOfFirstChar(text);
            if (firstOne)
                referenceKind = kind;
            else
                found = (kind == referenceKind) == (type == 915);
            break;
        }
        default:
            break;
        }
        // Leaves before n moves on, so n still names the record found.
        if (found) break;
        n += upwards ? -1 : 1;
        if (n < 0 || n >= st.RecordCount) {
            if (!wrap) break;
            // Going up from record 0 continues at the last record, going down past the last one
            // continues at 0.
            n = n < 0 ? st.RecordCount - 1 : 0;
        }
    }

    if (found) {
        // The record is selected and scrolled into view before the message box opens.
        SelectFoundRecord(n);
        if (type == 901)
            MessageBoxById(owner, "間隔 " + FormatG(stepValue) + " で調査して、連番が", 30370,
                           mb::Ok | mb::IconInformation);
        else if (type == 917 || type == 918)
            MessageBoxById(owner, "ソートが", 30370, mb::Ok | mb::IconInformation);
    }
    ShowProcessingTime(app);
    if (found) return 1;
    // For the sequence checks an unbroken run is a result too, so they return 1 with their own
    // message; the searches end below with 0.
    if (type == 901) {
        MessageBoxById(owner, " レコード間隔 : " + GroupDigits(static_cast<long long>(stepValue)) + " で、",
                       30368, mb::Ok | mb::IconInformation);
        return 1;
    }
    if (type == 917 || type == 918) {
        MessageBoxById(owner, "", 30371, mb::Ok | mb::IconInformation);
        return 1;
    }
    MessageBoxById(owner, "", 30067, mb::Ok | mb::IconInformation);
    return 0;
}

int RunQuickOperation(WorkStore& view, QuickTarget target, QuickViewHooks* hooks, int type, int argument) {
    // Declared before the engine, so it is destroyed after it and covers the whole operation.
    ProgressScope progress;
    CShoriSub eng(view, target, hooks);
    if (type == 3209) {
        DateValue date{0, false};
        // Without hooks nobody can be asked for the date, so the operation ends like a cancelled
        // one.
        if (!hooks || !hooks->AskBaseDate(date)) return 0;
        eng.BaseDate = date;
    }
    // Checks skip ExecuteQuickOperation; without a current field there is no column to walk.
    if (quick::IsCheckType(type))
        return target.CurrentField == -1 ? 0 : eng.FindBreakInColumn(type, target.CurrentField);
    return eng.ExecuteQuickOperation(type, argument);
}

} // namespace dv
