// Footnotes (processing 85): text between a pair of recognition brackets is cut out of
// the target records, replaced by a numbered marker (or by nothing), and the notes are
// written, numbered, as new records after the range's last record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;

class WorkStore;

struct FootNoteParams {
    int BeforeBox = 0;        // recognition type 0..4 (4: BoxA1/BoxA2)
    int AfterBox = 0;         // marker type 0: as recognised, 1: BoxB1/BoxB2, 2: deleted
    int NoType = 0;           // numbering "%d ", "%d. ", "(%d) "
    std::string BoxA1, BoxA2; // the user's recognition pair (CP932)
    std::string BoxB1, BoxB2; // the user's marker pair (CP932)

    // Every setting: its key, member, default and range.
    static const SettingList<FootNoteParams>& Settings();
    void Load(Profile& p);
    // The three choices before the marks' checks (SaveChoices), then the marks (Save).
    void SaveChoices(Profile& p) const;
    void Save(Profile& p) const;
    // The recognition pair of BeforeBox.
    void RecognitionPair(std::string& open, std::string& close) const;
};

// One record scanned left to right: its notes (views into `record`) in `notes`,
// numbered on from `numbered` (which counts them), the record with its markers in `out`.
void CutFootNotes(std::string_view record, std::string_view open, std::string_view close,
                  const FootNoteParams& params, int& numbered, std::vector<std::string_view>& notes,
                  std::string& out);
// The footnote record of note `number` (1-based), in `line`.
void FootNoteLine(int number, std::string_view note, int noType, std::string& line);

int FootNoteWorker(WorkStore& store, UiOwner owner, const FootNoteParams& params, RecordRange range);

} // namespace dv
