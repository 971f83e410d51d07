/*
 * Turns the record range and field marks of the grid selection into 1-based texts and back, and
 * fills a processing dialog from them. When a dialog opens with nothing selected, the texts kept
 * in the profile are read, clamped to the present data and set as the selection; the result is
 * formatted, shown in the dialog and written back for the next one. The button and spin handlers
 * change the same selection directly and leave the profile alone. Sel holds 0-based numbers
 * throughout. Redraw is raised when a step may have changed the selection, and nothing here lowers
 * it again.
 */
#include "view/TargetRange.h"

#include <algorithm>

#include "common/Message.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

const std::string& WaveDash() {
    static const std::string s = Sjis(u8"～");
    return s;
}

// Leading decimal digits of text as a number (0 when it starts with no digit).
long long LeadingNumber(std::string_view text) {
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // Stopping past 2,000,000,000 keeps a long run of digits from overflowing; callers clamp
        // the result to the data anyway.
        if (n > 2000000000LL) break;
    }
    return n;
}

// Works byte by byte on CP932 text. That is sound for blanks and commas, whose codes do not occur
// as the second byte of a double-byte character.
std::string Without(std::string_view text, std::string_view drop) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

// The lower bound is applied last, so it wins if hi is below lo. Clamping in long long comes
// before the cast, so large numbers do not wrap.
int Clamp(long long v, int lo, int hi) {
    return static_cast<int>(std::max<long long>(lo, std::min<long long>(v, hi)));
}

} // namespace

std::string GroupDigits(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 has 6
        // left at i = 1 and 3 left at i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

const std::string& RangeDash() {
    static const std::string s = " " + WaveDash() + " ";
    return s;
}

// Widened before the + 1 so that the step to 1-based cannot overflow an int. 0 and 1249 give 1 ～
// 1,250; 4 and 4 give 5.
std::string RecordRangeText(int first, int last) {
    if (first == last) return GroupDigits(static_cast<long long>(last) + 1);
    return GroupDigits(static_cast<long long>(first) + 1) + RangeDash() +
           GroupDigits(static_cast<long long>(last) + 1);
}

// Holds the count as a number, not a mark for "all": kept as 1 ～ 1,250 and read back on 3,000
// records, it selects the first 1,250.
std::string AllRangeText(int count) {
    return "1" + RangeDash() + GroupDigits(count);
}

std::string MarkedFieldsText(const SelectionRef& s) {
    std::string out;
    for (int i = 0; i < std::min(s.FieldCount, MaxGridFields); ++i) {
        if (!s.FieldMarks[i]) continue;
        if (!out.empty()) out += ", ";
        // No digit grouping here, because ApplyFieldRangeText splits this list at its commas.
        out += std::to_string(i + 1);
    }
    return out;
}

bool ParseRecordRangeText(std::string_view text, int recordCount, int& first, int& last) {
    if (text.empty()) return false;
    // Grouping commas and the blanks around the dash go first, so LeadingNumber sees plain digits:
    // 1,001 ～ 2,500 becomes a = 1000, b = 2499, which 2,000 records clamp to 1000..1999.
    const std::string t = Without(text, ", ");
    const size_t dash = t.find(WaveDash());
    long long a, b;
    if (dash == std::string::npos) {
        a = b = LeadingNumber(t) - 1;
    } else {
        a = LeadingNumber(std::string_view(t).substr(0, dash)) - 1;
        b = LeadingNumber(std::string_view(t).substr(dash + WaveDash().size())) - 1;
    }
    return ClampRecordRange(a, b, recordCount, first, last);
}

bool ClampRecordRange(long long a, long long b, int recordCount, int& first, int& last) {
    const int top = recordCount - 1;
    // Without records top is -1 and the lower bound follows it, so both ends become -1 and the
    // test below returns false with first and last untouched. With records, an end past the data
    // lands on the last record.
    int f = Clamp(std::max(a, 0LL), top < 0 ? -1 : 0, top);
    int l = Clamp(std::max(b, 0LL), top < 0 ? -1 : 0, top);
    if (l < f) std::swap(f, l);
    if (f < 0 || f >= recordCount) return false;
    first = f;
    last = std::min(l, recordCount - 1);
    return true;
}

bool ApplyFieldRangeText(std::string_view text, SelectionRef s) {
    if (text.empty()) return false;
    if (s.FieldCount <= 0) return true; // nothing to mark on data without fields
    const int top = std::min(s.FieldCount, MaxGridFields) - 1;
    std::string t = Without(text, " ");
    const size_t dash = t.find(WaveDash());
    if (dash != std::string::npos) {
        // In the range form a comma can only be digit grouping, since AllRangeText groups the
        // field count. Dropping commas may shift the dash, so it is searched for again.
        t = Without(t, ",");
        const size_t d = t.find(WaveDash());
        int a = Clamp(LeadingNumber(std::string_view(t).substr(0, d)) - 1, 0, top);
        int b = Clamp(LeadingNumber(std::string_view(t).substr(d + WaveDash().size())) - 1, 0, top);
        if (b < a) std::swap(a, b);
        for (int i = a; i <= b; ++i) s.FieldMarks[i] = 1;
        s.CurrentField = a;
        return true;
    }
    size_t pos = 0;
    // List form: 2, 9 on four fields marks indexes 1 and 3, the 9 being clamped to the last field,
    // and makes 1 current. An empty token ends the list, so whatever follows a doubled comma is
    // not read.
    for (int n = 0; n < MaxGridFields; ++n) {
        size_t comma = t.find(',', pos);
        std::string_view token =
            std::string_view(t).substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (token.empty()) break;
        int f = Clamp(LeadingNumber(token) - 1, 0, top);
        s.FieldMarks[f] = 1;
        if (n == 0) s.CurrentField = f;
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return true;
}

int TargetRange::ApplySavedSelection(int records, int fields, bool emptyTakesAll) {
    // Both flags start true, so a part that was not asked for keeps the result at 1. An empty text
    // clears its flag even when emptyTakesAll has just selected everything; 0 therefore does not
    // mean that the selection is empty.
    bool recordText = true, fieldText = true;
    if (records) {
        const std::string text = Prof.GetString("Last", "SelRecord", "");
        int first = 0, last = 0;
        if (text.empty()) {
            if (emptyTakesAll) Sel.SelectAllRecords();
            recordText = false;
        } else if (ParseRecordRangeText(text, Sel.RecordCount, first, last)) {
            Sel.SelFirstRecord = first;
            Sel.SelLastRecord = last;
        } else {
            recordText = false;
        }
    }
    if (fields) {
        const std::string text = Prof.GetString("Last", "SelField", "");
        if (text.empty()) {
            if (emptyTakesAll) Sel.MarkAllFields();
            fieldText = false;
        } else {
            ApplyFieldRangeText(text, Sel);
        }
    }
    return (recordText || fieldText) ? 1 : 0;
}

void TargetRange::PutRecordText(TargetRangeDialog& dlg, const std::string& text) {
    dlg.SetRangeText(RecordRangeControl, Cp932ToUtf8(text));
}

void TargetRange::PutFieldText(TargetRangeDialog& dlg, const std::string& text) {
    dlg.SetRangeText(FieldRangeControl, Cp932ToUtf8(text));
}

// Returns which part the selection supplied: 3 both, 1 the records (all fields added), 2 the
// fields (all records added), 0 neither, after a Yes to taking everything. A No returns -1 before
// any text is shown or kept.
int TargetRange::SetupTargetRange(TargetRangeDialog& dlg) {
    // Only what was kept is restored: with nothing kept the question below decides,
    // so that no dialog takes every record and field unasked.
    if (!Sel.HasRecordRange() && Sel.MarkedFieldCount() == 0 && ApplySavedSelection(1, 1, false))
        Redraw = true;
    std::string recordText = AllRangeText(Sel.RecordCount);
    std::string fieldText = AllRangeText(Sel.FieldCount);
    // Counted after the restore above, so that restored marks count as given.
    const int marked = Sel.MarkedFieldCount();
    int result;
    if (!Sel.HasRecordRange() && marked == 0) {
        if (MessageBoxById(dlg.RangeOwner(), "", 30322, mb::YesNo | mb::IconQuestion) != mb::IdYes) return -1;
        Sel.SelectAllRecords();
        Sel.MarkAllFields();
        Redraw = true;
        result = 0;
    } else if (!Sel.HasRecordRange()) {
        Sel.SelectAllRecords();
        Redraw = true;
        result = 2;
    } else if (marked == 0) {
        Sel.MarkAllFields();
        Redraw = true;
        result = 1;
    } else {
        result = 3;
    }
    // The part that was filled up keeps its all-range text; a given part shows its own numbers.
    // Records 0..9 with no marks on four fields give 1 ～ 10 and 1 ～ 4.
    if (result == 1 || result == 3) recordText = RecordRangeText(Sel.SelFirstRecord, Sel.SelLastRecord);
    if (result == 2 || result == 3) fieldText = MarkedFieldsText(Sel);
    PutRecordText(dlg, recordText);
    PutFieldText(dlg, fieldText);
    Prof.WriteString("Last", "SelRecord", recordText);
    Prof.WriteString("Last", "SelField", fieldText);
    return result;
}

// An existing record range is used as it is; the profile is consulted only without one, and an
// empty kept text then takes all records.
int TargetRange::ShowTargetRecords(TargetRangeDialog& dlg) {
    if (!Sel.HasRecordRange()) {
        if (ApplySavedSelection(1, 0) == 0) Sel.SelectAllRecords();
        Redraw = true;
    }
    const std::string text = RecordRangeText(Sel.SelFirstRecord, Sel.SelLastRecord);
    PutRecordText(dlg, text);
    Prof.WriteString("Last", "SelRecord", text);
    return 1;
}

int TargetRange::ShowTargetFields(TargetRangeDialog& dlg, int forbidAll) {
    bool complete = false;
    if (Sel.MarkedFieldCount() == 0) {
        ApplySavedSelection(0, 1);
        // Set only for marks that came from the profile or its empty default, so forbidAll does
        // not refuse a user who marked all fields in the grid beforehand.
        complete = Sel.AllFieldsMarked();
        Redraw = true;
    }
    if (forbidAll && complete) {
        // Leaves without touching the dialog text or the profile, but the restored marks stay set.
        MessageBoxById(nullptr, "", 30323, mb::Ok | mb::IconError);
        return 0;
    }
    const std::string text = MarkedFieldsText(Sel);
    PutFieldText(dlg, text);
    Prof.WriteString("Last", "SelField", text);
    return 1;
}

void TargetRange::SelectAllFieldsForDialog(TargetRangeDialog& dlg) {
    if (Sel.AllFieldsMarked()) return;
    if (MessageBoxById(dlg.RangeOwner(), "", 30330, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    Sel.MarkAllFields();
    PutFieldText(dlg, MarkedFieldsText(Sel));
    Redraw = true;
}

bool TargetRange::AskAllRecords(TargetRangeDialog& dlg, const std::string& prefix) {
    return MessageBoxById(dlg.RangeOwner(), prefix, 30004, mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

void TargetRange::OnTargetAllRecords(TargetRangeDialog& dlg) {
    if (Sel.AllRecordsSelected()) return;
    if (!AskAllRecords(dlg, "")) return;
    Sel.SelectAllRecords();
    PutRecordText(dlg, AllRangeText(Sel.RecordCount) + "\n");
    Redraw = true;
}

void TargetRange::OnTargetFromSecondRecord(TargetRangeDialog& dlg) {
    if (!AskAllRecords(dlg, "対象レコードを第2レコードから、")) return;
    Sel.SelFirstRecord = 1;
    Sel.SelLastRecord = Sel.RecordCount - 1;
    PutRecordText(dlg, "2" + RangeDash() + GroupDigits(Sel.RecordCount) + "\n");
    Redraw = true;
}

// The dialog's copy is updated even after a No or when all records were already selected; it then
// receives the selection as it stands.
void TargetRange::OnTargetAllRecordsKeep(TargetRangeDialog& dlg) {
    OnTargetAllRecords(dlg);
    dlg.SetDialogRecordRange(Sel.SelFirstRecord, Sel.SelLastRecord);
}

void TargetRange::OnTargetFromSecondRecordKeep(TargetRangeDialog& dlg) {
    OnTargetFromSecondRecord(dlg);
    dlg.SetDialogRecordRange(Sel.SelFirstRecord, Sel.SelLastRecord);
}

// Takes a 1-based number, unlike the other field methods here. Below 1 it leaves no field marked
// or current; 7 on four fields picks index 3.
void TargetRange::SelectSingleField(int field) {
    Sel.ClearMarks();
    Sel.CurrentField = -1;
    if (field >= 1 && Sel.FieldCount > 0) {
        const int f = Clamp(field - 1, 0, std::min(Sel.FieldCount, MaxGridFields) - 1);
        Sel.FieldMarks[f] = 1;
        Sel.CurrentField = f;
    }
    Redraw = true;
}

// If the current field is already the only marked one, nothing changes and no redraw is asked for.
int TargetRange::EstablishSingleTargetField(int savedField) {
    if (Sel.FieldCount <= 0) return Sel.CurrentField;
    if (Sel.CurrentField < 0) {
        const int f = Clamp(savedField, 0, std::min(Sel.FieldCount, MaxGridFields) - 1);
        Sel.ClearMarks();
        Sel.FieldMarks[f] = 1;
        Sel.CurrentField = f;
        Redraw = true;
    } else if (Sel.MarkedFieldCount() > 1 || !Sel.IsMarked(Sel.CurrentField)) {
        const int f = Sel.CurrentField;
        Sel.ClearMarks();
        Sel.FieldMarks[f] = 1;
        Redraw = true;
    }
    return Sel.CurrentField;
}

// Keeps the current field's mark and replaces the others by one: with 2 current and 2 and 5
// marked, field 4 leaves 2 and 4 marked. CurrentField itself does not move.
void TargetRange::MarkField(int field) {
    if (field == Sel.CurrentField || Sel.FieldCount <= 0) return;
    for (int i = 0; i < MaxGridFields; ++i)
        if (i != Sel.CurrentField) Sel.FieldMarks[i] = 0;
    Sel.FieldMarks[Clamp(field, 0, std::min(Sel.FieldCount, MaxGridFields) - 1)] = 1;
    Redraw = true;
}

void TargetRange::OnCurrentFieldSpin(int field) {
    if (Sel.FieldCount <= 0) return;
    // The old mark goes before the new one is set, so a spin clamped back onto the same field
    // leaves it marked. Marks on other fields stay.
    if (Sel.CurrentField >= 0 && Sel.CurrentField < MaxGridFields) Sel.FieldMarks[Sel.CurrentField] = 0;
    const int f = Clamp(field, 0, std::min(Sel.FieldCount, MaxGridFields) - 1);
    Sel.CurrentField = f;
    Sel.FieldMarks[f] = 1;
    Redraw = true;
}

int TargetRange::OnFieldSpinDelta(int position, int delta) {
    // The lower bound wins, so without fields v is 1 and SelectSingleField marks nothing.
    const int v = std::max(1, std::min(position + delta, Sel.FieldCount));
    SelectSingleField(v);
    return 0;
}

} // namespace dv
