// Fuzz target of the readers of the files a user gives a processing beside the data:
// arbitrary bytes as a key-total settings file (".kts"), a sort-key file (".skey"), a
// record-extraction settings file (".prs"), a replacement pair file (".cng") or the
// other file of the key-matching commands, read and then used on a small loaded data
// set whose records have fewer fields than most keys ask for. Whatever a reader takes
// must run to an end without undefined behaviour, and a run that fails must leave the
// data as they were.
//
// Input: byte 0 the reader (remainder of 9), byte 1 options (the field numbers and
// switches of the commands that take no settings from the file), then the file.
#include <unistd.h>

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
#include "common/ListSort.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/SilentUi.h"
#include "shori/char/CharCng.h"
#include "shori/common/SortKeySet.h"
#include "shori/field/KeyTotal.h"
#include "shori/otherfile/CodeCng.h"
#include "shori/otherfile/LineDelExt.h"
#include "shori/otherfile/LineUpdExt.h"
#include "shori/otherfile/PickRec.h"
#include "shori/otherfile/TailAdd.h"
#include "shori/record/Sort2.h"
#include "view/MainStore.h"

namespace {

using fuzz::Check;
using fuzz::ReadAll;
using fuzz::Root;

// Short records, an empty one, double-byte text and a number: the keys of most fields
// are missing in some record.
const char* const DataBytes = "a,1,x\r\nb\r\n\r\n\x82\xA0,2\r\n,,,\r\nc,3,y,z\r\nb,10,x\r\n";

// Runs an engine on the store's output protocol: a committed run becomes the data, a
// failed one leaves them byte for byte.
template <class Engine> void RunOnOutput(dv::WorkStore& store, Engine engine) {
    const std::string before = ReadAll(store.WorkingPath);
    Check(store.BeginOutput(nullptr) == 1, "begin output");
    if (engine()) {
        Check(store.CommitOutput(nullptr, 0) == 1, "commit");
    } else {
        store.DropOutput();
        Check(ReadAll(store.WorkingPath) == before, "a failed run leaves the data");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto& root = Root("dv-fuzz-side-");
    const int reader = data[0] % 9;
    const uint8_t options = data[1];
    static const char* const extensions[] = {".kts", ".skey", ".prs", ".cng", ".csv",
                                             ".csv", ".csv",  ".csv", ".csv"};
    const std::string file = (root / (std::string("side") + extensions[reader])).string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    const std::string dataPath = (root / "data.csv").string();
    std::ofstream(dataPath, std::ios::binary) << DataBytes;

    dv::SilentUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    {
        dv::WorkStore store;
        dv::MainStore() = &store;
        Check(store.OpenWorkingFile(nullptr, dataPath, 1, "") == 1, "data loaded");
        store.SelFirstRecord = 0;
        store.SelLastRecord = store.RecordCount - 1;
        store.FieldMarks.fill(1);
        const int fieldCount = store.FieldCount;
        // A field number 1..6 from two bits of the options: beyond the data's fields too.
        auto field = [&](int shift) { return 1 + ((options >> shift) & 3) + ((options >> 7) & 1) * 2; };

        switch (reader) {
        case 0: { // key totals from a settings file
            dv::KeyTotalSettings s;
            if (dv::LoadKeyTotalSettingsFile(nullptr, file, fieldCount, s) >= 0)
                dv::RunKeyTotals(store, nullptr, dv::AllRecordsRange(), s.Params,
                                 (root / "Total.csv").string());
            break;
        }
        case 1: { // a sort by the keys of a sort-key file
            dv::SortKeySet keys;
            if (keys.ReadFile(file, fieldCount)) {
                dv::Sort2Params p;
                p.Keys = keys.Keys();
                p.Last = store.RecordCount - 1;
                RunOnOutput(store, [&] { return dv::SortRange(store, nullptr, app, p); });
            }
            break;
        }
        case 2: { // record extraction by a settings file, over the data as a saved file
            dv::PickSettings s;
            if (dv::ReadSettingsFile(nullptr, file, s) == 1)
                dv::RunExtraction(nullptr, s.Params, {{dataPath, "data.csv"}},
                                  (root / "picked.csv").string());
            break;
        }
        case 3: { // multi-string replacement by a pair file
            std::string before, after;
            dv::ReplacementPairs pairs;
            if (dv::ReadPairFile(nullptr, file, before, after) == 1 &&
                dv::CheckReplacementPairs(nullptr, before, after, ",", pairs, nullptr) == 1) {
                dv::CharCngOptions o;
                o.Houhou = options % 7;
                o.OnlyOne = (options >> 3) & 1;
                RunOnOutput(store, [&] {
                    return dv::ReplaceFieldsByPairs(store, nullptr, dv::AllRecordsRange(), pairs, o);
                });
            }
            break;
        }
        case 4: { // the other file's preview
            std::vector<std::vector<std::string>> rows;
            int count = 0;
            if (dv::ReadCsvPreview(nullptr, file, options & 1, 10, dv::MaxRecordBytes, rows, count))
                Check(count >= 1 && rows.size() <= 10, "preview");
            break;
        }
        case 5: { // records deleted by the other file's keys
            dv::LineDelExtParams p;
            p.Another = file;
            p.NowPos = {field(0), field(2), 0, 0, 0};
            p.AnotherPos = {field(4), (options & 0x40) ? field(2) : 0, 0, 0, 0};
            p.WhenHit = (options >> 6) & 1;
            p.Opt = {options & 1, (options >> 1) & 1, (options >> 2) & 1, (options >> 3) & 1,
                     (options >> 4) & 1};
            int deleted = 0;
            RunOnOutput(store, [&] { return dv::DeleteRecordsByOtherFile(store, nullptr, p, deleted); });
            break;
        }
        case 6: { // records updated from the other file
            dv::LineUpdExtParams p;
            p.Another = file;
            p.NowPos = {field(0), 0, 0, 0, 0};
            p.AnotherPos = {field(2), field(4), 0, 0, 0};
            p.NewAdd = options & 1;
            p.UpdAdd = ((options >> 1) & 1) || !p.NewAdd;
            int added = 0, updated = 0;
            RunOnOutput(store,
                        [&] { return dv::UpdateRecordsFromOtherFile(store, nullptr, p, added, updated); });
            break;
        }
        case 7: { // fields added from the other file
            dv::TailAddParams p;
            p.Another = file;
            p.OtherFieldCount = field(0);
            p.NowPos = {field(2), 0, 0, 0, 0};
            p.AnotherPos = {field(4), 0, 0, 0, 0};
            p.AddField = {field(0), field(6), 0, 0, 0};
            p.AllRecord = options & 1;
            p.AddBlunk = (options >> 1) & 1;
            p.FirstRecord = 0;
            p.LastRecord = store.RecordCount - 1;
            p.AddPos = field(6) - 1;
            RunOnOutput(store, [&] { return dv::AddFieldsFromOtherFile(store, nullptr, p); });
            break;
        }
        default: { // values replaced from the other file as a reference
            dv::CodeCngParams p;
            p.Another = file;
            p.AnotherFD1 = field(0);
            p.AnotherFD2 = field(2);
            p.CaseInc = (options >> 4) & 1;
            p.OnlyOnce = (options >> 5) & 1;
            RunOnOutput(store, [&] { return dv::ReplaceValuesFromReference(store, nullptr, p); });
            break;
        }
        }
        store.CloseWithPrompt(nullptr, 0);
    }
    dv::MainStore() = nullptr;
    return 0;
}
