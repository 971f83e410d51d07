// Fuzz target of the open pipeline: arbitrary bytes are opened as a user's file with
// scripted answers, and whatever opens must keep the store's invariants through a
// processing, an undo, a redo and a save.
//
// Input: byte 0 options (bit 0: CommaRep ";", bit 1: no delimiter announcement),
// bytes 1-2 the answers (two bits per question: Yes, No, Cancel, Yes), then the file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "common/AppState.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/SilentUi.h"
#include "view/MainStore.h"

namespace {

using fuzz::Check;
using fuzz::ReadAll;
using fuzz::Root;

// Answers the questions from bits of the fuzz input.
class ScriptUi : public dv::SilentUi {
public:
    // Two bits per question, the lowest pair used first. The 16 bits set from the input answer
    // eight questions; after that the shifts leave zeros, which mean Yes.
    uint32_t Answers = 0;
    // A box with only an OK button uses up no bits, so the answers stay in step with the real
    // questions. With Answers 0x6 the first question gets 2 (No in a Yes/No box, otherwise
    // Cancel), the second gets 1 (No), and later ones get Yes.
    int MessageBox(dv::UiOwner, const std::string&, const std::string&, unsigned flags) override {
        if ((flags & dv::mb::ButtonMask) == dv::mb::Ok) return dv::mb::IdOk;
        const unsigned a = Answers & 3;
        Answers >>= 2;
        const bool yesNo = (flags & dv::mb::ButtonMask) == dv::mb::YesNo;
        if (a == 1) return dv::mb::IdNo;
        if (a == 2) return yesNo ? dv::mb::IdNo : dv::mb::IdCancel;
        return dv::mb::IdYes;
    }
};

// Every line of the working file ends in CR LF, and the index and the counts agree
// with a plain reading of it.
void CheckLoaded(dv::WorkStore& store, dv::AppState& app) {
    const std::string w = ReadAll(store.WorkingPath);
    Check(w.empty() || (w.size() >= 2 && w.compare(w.size() - 2, 2, "\r\n") == 0), "final CR LF");
    // Both directions are tested, so a lone CR inside a record fails just as a lone LF does.
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == '\n') Check(i > 0 && w[i - 1] == '\r', "LF without CR");
        if (w[i] == '\r') Check(i + 1 < w.size() && w[i + 1] == '\n', "CR without LF");
    }
    const char d = app.FieldDelimiter[0];
    Check(app.FieldDelimiter.size() == 1 && d != '\t', "one-character delimiter, never TAB");
    int64_t offset = 0;
    // With no records, most stays 0 and must equal FieldCount, while fewest keeps its start value
    // and is therefore not compared below.
    int most = 0, fewest = 0x7FFFFFFF;
    std::vector<int> widths(dv::MaxFields, 0);
    std::string line;
    for (int n = 0; n < store.RecordCount; ++n) {
        Check(store.GetRecordOffset(n) == offset, "index offset");
        Check(store.ReadRecord(n, line), "record readable");
        Check(line.size() <= dv::MaxRecordBytes, "record length");
        Check(w.compare(static_cast<size_t>(offset), line.size(), line) == 0, "record bytes");
        // The 2 is the CR LF that ReadRecord leaves off: after "ab,c" at offset 0 the next record
        // must start at 6.
        offset += static_cast<int64_t>(line.size()) + 2;
        const int fields = dv::CountDelimiters(line, d);
        Check(fields <= dv::MaxFields, "field count");
        most = std::max(most, fields);
        fewest = std::min(fewest, fields);
        int f = 0;
        size_t start = 0;
        // Steps by whole characters, because the second byte of a double-byte character can have
        // the value of a delimiter such as "|". Widths are in bytes: "ab,c" gives 2 and 1.
        for (size_t i = 0; i < line.size();
             i += dv::IsLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1) {
            if (line[i] == d && !dv::IsLeadByte(static_cast<unsigned char>(line[i]))) {
                widths[f] = std::max(widths[f], static_cast<int>(i - start));
                ++f;
                start = i + 1;
            }
        }
        // The last field has no delimiter after it, so it is measured here; an empty record gives
        // width 0.
        widths[f] = std::max(widths[f], static_cast<int>(line.size() - std::min(start, line.size())));
    }
    // A record missing from the index at the end would pass the checks in the loop, but leaves the
    // sum short of the file size.
    Check(offset == static_cast<int64_t>(w.size()), "records cover the file");
    Check(store.FieldCount == most, "FieldCount");
    if (store.RecordCount > 0) Check(store.FewestFields == fewest, "FewestFields");
    // Entries past the last field in use are compared too and must be 0.
    for (int i = 0; i < dv::MaxFields; ++i) Check(store.FieldWidths[i] == widths[i], "FieldWidths");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const auto& root = Root("dv-fuzz-");
    ScriptUi ui;
    dv::MemoryProfile profile;
    // Declared after ui and profile, which it is given, so that it is destroyed before them.
    dv::AppState app(ui, profile);
    app.FieldAlign = 0;
    app.CommaRep = std::string(1, (data[0] & 1) ? ';' : ',');
    profile.WriteInt("Sys", "DspSepa", (data[0] & 2) ? 0 : 1);
    ui.Answers = data[1] | (data[2] << 8);
    const std::string path = (root / "in.csv").string();
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the store opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(size - 3));
    }
    {
        dv::WorkStore store;
        dv::MainStore() = &store;
        if (store.OpenWorkingFile(nullptr, path, 1, "") == 1) {
            Check(store.WorkingFile != nullptr, "loaded");
            CheckLoaded(store, app);
            // Taken from the working file, not from the input, since undo has to bring back the
            // loaded form byte for byte.
            const std::string before = ReadAll(store.WorkingPath);
            const std::string delimiter = app.FieldDelimiter;
            // A processing that writes the records in reverse order.
            Check(store.BeginOutput(nullptr) == 1, "begin output");
            std::string line;
            // Reversing moves records to new offsets, so a stale index shows: "a" and "bcd" start
            // at 0 and 3, reversed at 0 and 5.
            for (int n = store.RecordCount - 1; n >= 0; --n) {
                Check(store.ReadRecord(n, line), "read back");
                store.OutputFile->WriteLine(line);
            }
            // A commit may also end otherwise; then undo and redo are left out and the save runs
            // only if a working file is still open.
            if (store.CommitOutput(nullptr, 0) == 1) {
                CheckLoaded(store, app);
                store.UndoRedo(nullptr, 1);
                Check(store.WorkingFile != nullptr, "undo reopens");
                const std::string back = ReadAll(store.WorkingPath);
                if (back != before || app.FieldDelimiter != delimiter)
                    std::fprintf(stderr, "before [%s] %s\nafter [%s] %s\n", before.c_str(), delimiter.c_str(),
                                 back.c_str(), app.FieldDelimiter.c_str());
                Check(back == before && app.FieldDelimiter == delimiter, "undo restores");
                // The second argument chooses the direction: 1 undoes, 0 redoes.
                store.UndoRedo(nullptr, 0);
                Check(store.WorkingFile != nullptr, "redo reopens");
                CheckLoaded(store, app);
            }
            if (store.WorkingFile) {
                const std::string out = (root / "out.csv").string();
                Check(store.SaveDataTo(nullptr, out, 0) == 1, "save");
                std::string expect = ReadAll(store.WorkingPath);
                // The saved file must equal the working file, except that a delimiter other than
                // "," is written as TAB.
                if (app.FieldDelimiter != ",") {
                    for (size_t i = 0; i < expect.size(); ++i) {
                        // The second byte of a character is skipped even if it equals the
                        // delimiter. A lead byte right before CR is the last of its record and
                        // stands alone.
                        if (dv::IsLeadByte(static_cast<unsigned char>(expect[i])) && expect[i + 1] != '\r') {
                            ++i;
                            continue;
                        }
                        if (expect[i] == app.FieldDelimiter[0]) expect[i] = '\t';
                    }
                }
                Check(ReadAll(out) == expect, "saved bytes");
            }
            // A close that does not return 1 is accepted only while the store is still marked
            // Modified.
            Check(store.CloseWithPrompt(nullptr, 0) == 1 || store.Modified, "close");
        } else {
            Check(store.WorkingFile == nullptr, "a refused open leaves no data");
        }
    }
    // The target is called many times in one process, so the pointer must not outlive the store
    // destroyed above.
    dv::MainStore() = nullptr;
    return 0;
}
