#include "shori/record/FootNote.h"

#include <algorithm>
#include <cstdio>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
constexpr const char* Section = "FootNote";
}

void FootNoteParams::Load(Profile& p) {
    BeforeBox = std::clamp(p.GetInt(Section, "BeforeBox", 0), 0, 4);
    AfterBox = std::clamp(p.GetInt(Section, "AfterBox", 0), 0, 2);
    NoType = std::clamp(p.GetInt(Section, "NoType", 0), 0, 2);
    BoxA1 = Utf8ToCp932(p.GetString(Section, "BoxA1", ""));
    BoxA2 = Utf8ToCp932(p.GetString(Section, "BoxA2", ""));
    BoxB1 = Utf8ToCp932(p.GetString(Section, "BoxB1", ""));
    BoxB2 = Utf8ToCp932(p.GetString(Section, "BoxB2", ""));
}

void FootNoteParams::Save(Profile& p) const {
    p.WriteInt(Section, "BeforeBox", BeforeBox);
    p.WriteInt(Section, "AfterBox", AfterBox);
    p.WriteInt(Section, "NoType", NoType);
    if (BeforeBox == 4) {
        p.WriteString(Section, "BoxA1", Cp932ToUtf8(BoxA1));
        p.WriteString(Section, "BoxA2", Cp932ToUtf8(BoxA2));
    }
    if (AfterBox == 1) {
        p.WriteString(Section, "BoxB1", Cp932ToUtf8(BoxB1));
        p.WriteString(Section, "BoxB2", Cp932ToUtf8(BoxB2));
    }
}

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

void CutFootNotes(std::string_view record, std::string_view open, std::string_view close,
                  const FootNoteParams& params, std::vector<std::string>& notes, std::string& out) {
    out.clear();
    size_t a = 0;
    for (;;) {
        const size_t o = FindAtCharStart(record, open, a);
        if (o == std::string_view::npos) break;
        const size_t from = o + open.size();
        const size_t c = FindAtCharStart(record, close, from);
        if (c == std::string_view::npos) break;
        notes.emplace_back(record.substr(from, c - from));
        out.append(record.substr(a, o - a));
        if (params.AfterBox != 2) {
            const std::string_view mo = params.AfterBox == 1 ? std::string_view(params.BoxB1) : open;
            const std::string_view mc = params.AfterBox == 1 ? std::string_view(params.BoxB2) : close;
            out.append(mo);
            out += std::to_string(notes.size());
            out.append(mc);
        }
        a = c + close.size();
    }
    out.append(record.substr(std::min(a, record.size())));
}

std::string FootNoteLine(int number, std::string_view note, int noType) {
    char head[32];
    std::snprintf(head, sizeof head, noType == 1 ? "%d. " : noType == 2 ? "(%d) " : "%d ", number);
    std::string line = head;
    line.append(note);
    return line;
}

int FootNoteWorker(WorkStore& store, UiOwner owner, const FootNoteParams& params, RecordRange range) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    std::string open, close;
    params.RecognitionPair(open, close);
    if (open.empty() || close.empty()) return 0;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    std::vector<std::string> notes; // grows with the run: every note is numbered and written
    bool notesWritten = false;
    // The footnote records after the range; false (after the message) over the limit.
    auto writeNotes = [&] {
        notesWritten = true;
        std::string line;
        for (size_t i = 0; i < notes.size(); ++i) {
            line = FootNoteLine(static_cast<int>(i + 1), notes[i], params.NoType);
            if (const char* what = RecordLimitExceeded(line, delimiter)) {
                MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
                return false;
            }
            store.OutputFile->WriteLine(line);
        }
        return true;
    };
    const int done = StreamAllRecords(store, owner, [&](int i, std::string_view line, std::string& out) {
        if (!range.Contains(i)) return RecordAction::Keep;
        CutFootNotes(line, open, close, params, notes, out);
        if (const char* what = RecordLimitExceeded(out, delimiter)) {
            MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
            return RecordAction::Stop;
        }
        store.OutputFile->WriteLine(out);
        if (i == range.Last && !writeNotes()) return RecordAction::Stop;
        return RecordAction::Drop;
    });
    if (done != 1) return 0;
    return notesWritten || writeNotes() ? 1 : 0;
}

} // namespace dv
