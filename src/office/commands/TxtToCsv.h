// Fixed-width text to CSV (processing 4): every record is cut at the column positions
// placed on the grid's ruler in multi-split mode and the segments are joined with ",".
// The positions can be stored in and read back from the profile section "TxtToCsv".
// The dialog (CTxtToCsv) runs the worker through the processing protocol; the commit
// chooses the delimiter again (the result is CSV).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "document/WorkStore.h"
#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

inline constexpr const char* TxtToCsvSection = "TxtToCsv";

// The settings of section TxtToCsv.
struct TxtToCsvSettings {
    int SpaceCut = 1; // trailing blanks are removed from every segment
    // The stored positions, in the order placed: the first SetCnt of Pos. A position
    // missing from the profile reads as its index × 2 + 2.
    int SetCnt = 0;
    std::array<int, MaxFields> Pos = [] {
        std::array<int, MaxFields> p{};
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<int>(i) * 2 + 2;
        return p;
    }();

    static const SettingList<TxtToCsvSettings>& Settings();
    // SpaceCut, as the dialog opens and as a run starts.
    void Load(Profile& p);
    void Save(Profile& p) const;
    // The positions, by their buttons.
    void LoadPositions(Profile& p);
    void SavePositions(Profile& p) const;
};

// Processing 4 outside the multi-split mode: asks 30016 whether to switch the mode on.
// Returns true when the user answered yes.
bool AskMultiSplitMode(UiOwner owner);

// The segments text of the dialog: "なし" without positions, else the count + 1 (UTF-8).
std::string SplitSegmentsText(int positionCount);

// The "位置保存(&W)" button: without positions 30422 (information icon) and 0; else
// "SetCnt" and one "Pos%d" per position in their order, then "位置データを" + 30011.
int SaveSplitPositions(UiOwner owner, Profile& p, const std::vector<int>& positions);
// The "位置読込(&R)" button: nothing stored: 30423 (error icon) and 0; positions already
// set: the question 30013, no gives 0. Else the stored positions (at most 2,000) replace
// `positions`: 1.
int LoadSplitPositions(UiOwner owner, Profile& p, std::vector<int>& positions);

// The worker: sorts the positions ascending (in place) and writes every record of the
// working file cut at them into the output file (begun by the caller). A segment is the
// bytes between two positions, clipped to the record; a double-byte character that a
// position cuts is dropped whole (its lead byte ends the segment before the position,
// its trail byte is skipped after it). With spaceCut 1 trailing half-width, then
// full-width blanks are removed. Segments are not quoted. A result the store could not
// load (over 2,000 fields or 30,000 bytes, the joining commas counted) stops the run
// with 30136. 1 written; 0 stopped (message shown) or a failed read.
int SplitFixedWidthRecords(WorkStore& store, UiOwner owner, std::vector<int>& positions, int spaceCut);

} // namespace dv
