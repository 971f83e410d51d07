/*
 * Cuts bracketed notes out of a range of records and writes them back as numbered records after
 * that range. FootNoteWorker streams the working file, lets CutFootNotes split each record of the
 * range into body text and notes, and has FootNoteLine format each note. The finished lines wait
 * in a NoteLines work file until the range's last record has been written. One counter runs
 * through the whole range, so a marker in the body and its note line carry the same number.
 */
#include "shori/record/FootNote.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/TempFiles.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
constexpr const char* Section = "FootNote";
constexpr int kChoicesGroup = 1; // saved before the marks' checks
} // namespace

const SettingList<FootNoteParams>& FootNoteParams::Settings() {
    using O = FootNoteParams;
    // clang-format off
    static const SettingList<O> list{
        Int("BeforeBox", &O::BeforeBox, 0, 4).SavedIn(kChoicesGroup),
        Int("AfterBox", &O::AfterBox, 0, 2).SavedIn(kChoicesGroup),
        Int("NoType", &O::NoType, 0, 2).SavedIn(kChoicesGroup),
        Text("BoxA1", &O::BoxA1).Cp932().SavedWhen([](const O& o) { return o.BeforeBox == 4; }),
        Text("BoxA2", &O::BoxA2).Cp932().SavedWhen([](const O& o) { return o.BeforeBox == 4; }),
        Text("BoxB1", &O::BoxB1).Cp932().SavedWhen([](const O& o) { return o.AfterBox == 1; }),
        Text("BoxB2", &O::BoxB2).Cp932().SavedWhen([](const O& o) { return o.AfterBox == 1; }),
    };
    // clang-format on
    return list;
}

void FootNoteParams::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void FootNoteParams::Save(Profile& p) const {
    Settings().Save(p, Section, *this);
}

// Writes only the group of BeforeBox, AfterBox and NoType, so it may be called while the four
// marks are still unset.
void FootNoteParams::SaveChoices(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kChoicesGroup);
}

// Any BeforeBox outside 0..3 yields the user's own pair, which may be empty; FootNoteWorker checks
// for that.
void FootNoteParams::RecognitionPair(std::string& open, std::string& close) const {
    static const char* const pairs[4][2] = {{"(", ")"}, {"[", "]"}, {"((", "))"}, {"[[", "]]"}};
    if (BeforeBox >= 0 && BeforeBox < 4) {
        open = pairs[BeforeBox][0];
        close = pairs[BeforeBox][1];
    } else {
        open = BoxA1;
        close = BoxA2;
    }
}

// Works on the whole record, not field by field, so a note takes any delimiters inside it along.
// With numbered = 0, "(" and ")" and AfterBox 0, "a(x)b(y)" gives the notes "x" and "y", the
// record "a(1)b(2)" and numbered = 2; with AfterBox 2 the record is "ab".
void CutFootNotes(std::string_view record, std::string_view open, std::string_view close,
                  const FootNoteParams& params, int& numbered, std::vector<std::string_view>& notes,
                  std::string& out) {
    out.clear();
    notes.clear();
    size_t a = 0;
    for (;;) {
        // In CP932 the second byte of a two-byte character can equal "[" or "]", so a plain byte
        // search could split a character.
        const size_t o = FindAtCharStart(record, open, a);
        if (o == std::string_view::npos) break;
        const size_t from = o + open.size();
        const size_t c = FindAtCharStart(record, close, from);
        // An opening mark without a closing one is no note: the text from `a` on, mark included,
        // is copied unchanged below.
        if (c == std::string_view::npos) break;
        notes.push_back(record.substr(from, c - from));
        ++numbered;
        out.append(record.substr(a, o - a));
        if (params.AfterBox != 2) {
            const std::string_view mo = params.AfterBox == 1 ? std::string_view(params.BoxB1) : open;
            const std::string_view mc = params.AfterBox == 1 ? std::string_view(params.BoxB2) : close;
            char number[16];
            const int len = std::snprintf(number, sizeof number, "%d", numbered);
            out.append(mo);
            out.append(number, static_cast<size_t>(len));
            out.append(mc);
        }
        a = c + close.size();
    }
    out.append(record.substr(std::min(a, record.size())));
}

// Overwrites `line`, so one buffer serves all notes. Number 3 with note "abc" gives "(3) abc" for
// noType 2 and "3. abc" for 1; any value but 1 and 2 gives "3 abc".
void FootNoteLine(int number, std::string_view note, int noType, std::string& line) {
    char head[32];
    const int len = std::snprintf(head, sizeof head,
                                  noType == 1   ? "%d. "
                                  : noType == 2 ? "(%d) "
                                                : "%d ",
                                  number);
    line.assign(head, static_cast<size_t>(len));
    line.append(note);
}

namespace {

// The numbered note lines of the range, kept in a work file until they are written
// after its last record, so a range of any number of notes needs no more memory.
class NoteLines {
public:
    ~NoteLines() { Discard(); }
    // False (after the message) when the work file cannot be made or written.
    bool Add(UiOwner owner, std::string_view line) {
        // The work file is made with the first note, so a range without notes needs none and
        // WriteTo has nothing to copy.
        if (!file_) {
            path_ = MakeTempFileName();
            std::string reason;
            if (!path_.empty()) file_ = TextStream::Open(path_, TextStream::Mode::OpenOrCreate, &reason);
            if (!file_) return Refuse(owner, reason);
        }
        file_->WriteLine(line);
        return !file_->Failed() || Refuse(owner, file_->LastError());
    }
    // Copies the lines to `output` and forgets them; false (after the message) on a failure.
    bool WriteTo(UiOwner owner, TextStream& output) {
        if (!file_) return true;
        // Lines are only appended, so the position is the size; it has to be taken before the seek
        // to the start.
        const int64_t size = file_->Tell();
        const bool done = file_->Flush() && file_->Seek(0) && output.CopyFrom(*file_, size);
        if (!done) return Refuse(owner, output.Failed() ? output.LastError() : file_->LastError());
        Discard();
        return true;
    }

private:
    bool Refuse(UiOwner owner, const std::string& reason) {
        // The message comes before Discard, which clears the path and closes the file the reason
        // comes from.
        ShowWriteFailure(owner, path_, reason);
        Discard();
        return false;
    }
    void Discard() {
        file_.reset();
        if (!path_.empty()) RemoveFileLater(path_);
        path_.clear();
    }
    std::string path_;
    std::unique_ptr<TextStream> file_;
};

} // namespace

int FootNoteWorker(WorkStore& store, UiOwner owner, const FootNoteParams& params, RecordRange range) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    std::string open, close;
    params.RecognitionPair(open, close);
    // CutFootNotes moves on by the lengths of the marks, so empty ones must not reach it.
    if (open.empty() || close.empty()) return 0;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    NoteLines lines; // every note of the range is numbered and written
    int numbered = 0;
    std::vector<std::string_view> notes;
    std::string line;
    bool notesWritten = false;
    auto writeNotes = [&] {
        notesWritten = true;
        return lines.WriteTo(owner, *store.OutputFile);
    };
    const int done = StreamAllRecords(store, owner, [&](int i, std::string_view record, std::string& out) {
        if (!range.Contains(i)) return RecordAction::Keep;
        // Taken before CutFootNotes advances the counter: with numbered at 3 and two notes in the
        // record, first is 4 and the lines get 4 and 5.
        const int first = numbered + 1;
        CutFootNotes(record, open, close, params, numbered, notes, out);
        // A record can grow, since a marker may be longer than the note it replaces: "(a)" as note
        // 10 becomes "(10)".
        if (const char* what = RecordLimitExceeded(out, delimiter)) {
            MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
            return RecordAction::Stop;
        }
        for (size_t k = 0; k < notes.size(); ++k) {
            FootNoteLine(first + static_cast<int>(k), notes[k], params.NoType, line);
            if (const char* what = RecordLimitExceeded(line, delimiter)) {
                MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
                return RecordAction::Stop;
            }
            if (!lines.Add(owner, line)) return RecordAction::Stop;
        }
        // Written here and then reported as Drop, because the notes must follow the range's last
        // record directly in the output.
        store.OutputFile->WriteLine(out);
        if (i == range.Last && !writeNotes()) return RecordAction::Stop;
        return RecordAction::Drop;
    });
    if (done != 1) return 0;
    // Covers a range whose last record was never met: its notes then go to the end of the output.
    return notesWritten || writeNotes() ? 1 : 0;
}

} // namespace dv
