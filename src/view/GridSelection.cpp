/*
 * Applies grid keys, clicks and drags to the selected record range, the field marks and the
 * current field. SelectionRef is passed by value but holds references and a pointer, so writes
 * through it reach the caller's own selection. ApplyGridKey handles Escape, Home and End itself
 * and passes the other keys it takes to RecordKey or FieldKey. Records and fields are 0-based, and
 * -1 stands for none.
 */
#include "view/GridSelection.h"

#include <algorithm>

namespace dv {

// The bound is the smaller of the two counts, since FieldMarks has no entry past MaxGridFields
// however many fields the data has.
int SelectionRef::MarkedFieldCount() const {
    int n = 0;
    for (int i = 0; i < std::min(FieldCount, MaxGridFields); ++i) n += FieldMarks[i] != 0;
    return n;
}

int SelectionRef::FirstMarkedField() const {
    for (int i = 0; i < std::min(FieldCount, MaxGridFields); ++i)
        if (FieldMarks[i]) return i;
    return -1;
}

int SelectionRef::LastMarkedField() const {
    for (int i = std::min(FieldCount, MaxGridFields) - 1; i >= 0; --i)
        if (FieldMarks[i]) return i;
    return -1;
}

void SelectionRef::ClearMarks() const {
    std::fill(FieldMarks, FieldMarks + MaxGridFields, 0);
}

void SelectionRef::MarkAllFields() const {
    std::fill(FieldMarks, FieldMarks + MaxGridFields, 1);
    if (CurrentField == -1) CurrentField = 0;
}

// Rewrites the whole array, so marks outside the range are lost. A current outside from..to, such
// as the -1 that FieldClick passes, leaves CurrentField as it is.
void SelectionRef::MarkFieldRange(int from, int to, int current) const {
    if (from > to) std::swap(from, to);
    for (int i = 0; i < MaxGridFields; ++i) FieldMarks[i] = (i >= from && i <= to) ? 1 : 0;
    if (current >= 0 && current >= from && current <= to) CurrentField = current;
}

namespace {

bool RecordKey(SelectionRef s, int& top, int visibleRows, GridKey key, bool shift) {
    const int last = s.RecordCount - 1;
    if (s.RecordCount <= 0) return false;
    // With no selection the key starts from the middle row: top 10 and 20 visible rows give record
    // 20, and Down then moves on to 21. If the middle row lies past the data, the top record is
    // taken.
    if (s.SelFirstRecord == -1) {
        int m = top + visibleRows / 2;
        if (m >= s.RecordCount) m = top;
        s.SelFirstRecord = s.SelLastRecord = m;
    }
    bool ensure = false;
    switch (key) {
    case GridKey::Up:
        if (shift) {
            if (s.SelLastRecord != s.SelFirstRecord) --s.SelLastRecord;
        } else if (s.SelFirstRecord != 0) {
            s.SelFirstRecord = s.SelLastRecord = s.SelFirstRecord - 1;
        }
        ensure = true;
        break;
    case GridKey::Down:
        if (shift) {
            if (s.SelLastRecord != last) ++s.SelLastRecord;
        } else if (s.SelFirstRecord != last) {
            s.SelFirstRecord = s.SelLastRecord = s.SelFirstRecord + 1;
        }
        ensure = true;
        break;
    case GridKey::PageUp:
        if (shift) {
            s.SelLastRecord = std::max(s.SelLastRecord - visibleRows, s.SelFirstRecord);
            ensure = true;
        } else {
            top = std::max(top - visibleRows, 0);
        }
        break;
    case GridKey::PageDown:
        if (shift) {
            s.SelLastRecord = std::min(s.SelLastRecord + visibleRows, last);
            ensure = true;
        } else {
            // The last page stays full: top 90 with 20 rows of 100 records gives min(110, 80) =
            // 80. With fewer records than rows the difference is negative and max makes it 0.
            top = std::max(0, std::min(top + visibleRows, s.RecordCount - visibleRows));
        }
        break;
    default:
        break;
    }
    if (ensure) top = EnsureRecordVisibleTop(s.SelLastRecord, top, visibleRows, s.RecordCount);
    return true;
}

bool FieldKey(SelectionRef s, GridKey key, bool shift) {
    if (s.FieldCount <= 0) return false;
    // Without a current field the middle one is marked first, field 2 of 5, and the key then moves
    // on from it.
    if (s.CurrentField == -1) {
        int f = s.FieldCount / 2;
        if (f >= s.FieldCount) f = 0;
        s.FieldMarks[f] = 1;
        s.CurrentField = f;
    }
    const bool left = key == GridKey::Left;
    if (!shift) {
        int target = s.CurrentField + (left ? -1 : 1);
        if (target < 0 || target > s.FieldCount - 1) return true;
        s.ClearMarks();
        s.FieldMarks[target] = 1;
        s.CurrentField = target;
        return true;
    }
    int first = s.FirstMarkedField();
    int last = s.LastMarkedField();
    if (first < 0) { // a current field without marks: it starts the range
        first = last = std::min(s.CurrentField, s.FieldCount - 1);
        s.FieldMarks[first] = 1;
    }
    // The field that moves must be an end of the marked range, so a current field between the ends
    // jumps to the one on the key's side.
    if (s.CurrentField != first && s.CurrentField != last) s.CurrentField = left ? first : last;
    const int cur = s.CurrentField;
    if (left) {
        // The current end moves and the other stays: marks 2..5 become 1..5 on Left when 2 is
        // current, and 2..4 when 5 is current. Gaps between marks get filled, as MarkFieldRange
        // marks everything from first to last.
        if (cur == first && first > 0)
            s.MarkFieldRange(first - 1, last, first - 1);
        else if (cur == last && first < last)
            s.MarkFieldRange(first, last - 1, last - 1);
    } else {
        if (cur == last && last < s.FieldCount - 1)
            s.MarkFieldRange(first, last + 1, last + 1);
        else if (cur == first && first < last)
            s.MarkFieldRange(first + 1, last, first + 1);
    }
    return true;
}

} // namespace

bool ApplyGridKey(SelectionRef s, int& top, int visibleRows, GridKey key, bool shift, bool ctrl) {
    switch (key) {
    case GridKey::Escape:
        s.ClearRecords();
        s.ClearMarks();
        s.CurrentField = -1;
        return true;
    case GridKey::Home:
        if (!(ctrl && shift) || !s.HasRecordRange()) return false;
        s.SelFirstRecord = 0;
        return true;
    case GridKey::End:
        if (!(ctrl && shift) || !s.HasRecordRange()) return false;
        s.SelLastRecord = s.RecordCount - 1;
        return true;
    case GridKey::Up:
    case GridKey::Down:
    case GridKey::PageUp:
    case GridKey::PageDown:
        return RecordKey(s, top, visibleRows, key, shift);
    case GridKey::Left:
    case GridKey::Right:
        return FieldKey(s, key, shift);
    default:
        return false;
    }
}

void CornerClick(SelectionRef s) {
    if (s.AllRecordsSelected() && s.AllFieldsMarked()) {
        s.ClearRecords();
        s.ClearMarks();
        s.CurrentField = -1;
    } else {
        s.SelectAllRecords();
        s.MarkAllFields();
    }
}

void ToggleField(SelectionRef s, int field) {
    if (field < 0 || field >= MaxGridFields) return;
    s.FieldMarks[field] = s.FieldMarks[field] ? 0 : 1;
    // Unmarking the current field hands that role to the lowest marked field, or sets -1 when none
    // is left.
    if (s.FieldMarks[field])
        s.CurrentField = field;
    else if (s.CurrentField == field)
        s.CurrentField = s.FirstMarkedField();
}

void FieldClick(SelectionRef s, int field, bool shift, bool ctrl, int& lastDragField) {
    if (field < 0 || field >= MaxGridFields) return;
    if (shift) {
        // Without a current field the range starts at field 0. Passing -1 keeps CurrentField as
        // the anchor, so the next Shift click measures from the same field.
        s.MarkFieldRange(std::max(s.CurrentField, 0), field, -1);
    } else if (ctrl) {
        ToggleField(s, field);
        lastDragField = field;
    } else {
        s.ClearMarks();
        s.FieldMarks[field] = 1;
        s.CurrentField = field;
        lastDragField = field;
    }
}

bool RecordPress(SelectionRef s, int record, bool shift, int& lastDragRecord) {
    if (!shift || !s.HasRecordRange()) {
        s.SelFirstRecord = s.SelLastRecord = lastDragRecord = record;
        return true;
    }
    // Below the first record the press moves the end: 10..20 pressed at 15 becomes 10..15. At or
    // above it the old first record becomes the end: pressed at 5, the range is 5..10.
    if (record > s.SelFirstRecord) {
        s.SelLastRecord = record;
    } else {
        s.SelLastRecord = s.SelFirstRecord;
        s.SelFirstRecord = record;
    }
    return false;
}

bool RecordDragTo(SelectionRef s, int record, int& top, int visibleRows, int& lastDragRecord) {
    if (record < 0 || record == lastDragRecord) return false;
    // Scrolls one row for each new record reached near an edge: with top 100 and 30 rows, records
    // from 126 on scroll down and records up to 104 scroll up.
    if (record > top + visibleRows - 5)
        top = std::max(0, std::min(top + 1, s.RecordCount - visibleRows));
    else if (record < top + 5)
        top = std::max(0, top - 1);
    if (record > s.SelFirstRecord)
        s.SelLastRecord = record;
    else if (record < s.SelFirstRecord)
        s.SelFirstRecord = record;
    lastDragRecord = record;
    return true;
}

bool HandlePress(SelectionRef s, int field) {
    if (field < 0 || field >= MaxGridFields || s.FieldMarks[field]) return false;
    s.ClearMarks();
    s.FieldMarks[field] = 1;
    s.CurrentField = field;
    return true;
}

} // namespace dv
