// otherfile-delete, otherfile-update, otherfile-tail-add, otherfile-code-change
// DATA [RUNS] [OTHER-LINES]: the four commands against another file on the data of
// "gen-csv", each run through the processing protocol (begin, the pass, commit with its
// re-index). The other file is written first: OTHER-LINES lines (default: as many as the
// data has records) "%08d,name,value" whose keys are the odd numbers, so that about half
// of them meet a record's id (field 1). Peers in the same run, each writing its result to
// a file of its own: LC_ALL=C mawk doing the same hash join (compared byte for byte), and
// sort + join of coreutils (the same lines in key order, compared in any order). Ours
// starts from its spare and the peers write over their previous outputs (`>`), as a
// user's repeated runs find them. Prints the medians and the ratios engine / mawk and
// engine / sort+join, and the peak memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/otherfile/CodeCng.h"
#include "shori/otherfile/LineDelExt.h"
#include "shori/otherfile/LineUpdExt.h"
#include "shori/otherfile/TailAdd.h"
#include "view/FieldRewrite.h"

namespace {

struct Job {
    const char* Mawk; // the program: NR==FNR reads the other file, then the data
    // The join pipeline over $OUT.o and $OUT.d, the other file and the data sorted on
    // field 1 with their CRs removed, output to $OUT: the lines ours writes, in key order.
    std::string Join;
    std::function<int(dv::WorkStore&)> Worker;
};

// Both sides sorted on field 1 for join, their CRs removed (join would take a CR for part
// of the last field); the join's own output order is that of the keys.
constexpr const char* kSorted = "tr -d \"\\r\" < $O | sort -t, -k1,1 > $OUT.o && tr -d \"\\r\" < $D | "
                                "sort -t, -k1,1 > $OUT.d && ";

int RunJob(const std::vector<std::string>& args, const char* name,
           const std::function<Job(const std::string& other)>& make) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, std::string(name) + " DATA [RUNS] [OTHER-LINES]")) return rc;
    const std::string& path = args[0];
    const int runs = bench::RunsArg(args, 1);
    dv::WorkStore& store = session.Store;
    store.SelFirstRecord = 0;
    store.SelLastRecord = store.RecordCount - 1;
    const long long lines = args.size() > 2 ? std::stoll(args[2]) : store.RecordCount;

    const std::string other = bench::TempPath("otherfile-other.csv");
    const std::string mawkOut = bench::TempPath("otherfile-mawk.csv"),
                      joinOut = bench::TempPath("otherfile-join.csv");
    {
        const std::string word = dv::Sjis(u8"会員"), value = dv::Sjis(u8"値");
        std::string buf;
        char num[32];
        for (long long j = 0; j < lines; ++j) {
            std::snprintf(num, sizeof num, "%08lld", 2 * j + 1);
            buf.append(num).append(",").append(word).append(num + 4).append(",").append(value);
            buf.append(std::to_string(j % 97)).append("\r\n");
        }
        std::ofstream(other, std::ios::binary) << buf;
    }
    const Job job = make(other);
    const std::string mawk = "LC_ALL=C mawk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' '" +
                             std::string(job.Mawk) + "' " + other + " " + path + " > " + mawkOut;
    const std::string join =
        "LC_ALL=C O=" + other + " D=" + path + " OUT=" + joinOut + " bash -c '" + kSorted + job.Join + "'";
    bench::Pair pair(
        name, std::string(name) + ": the whole processing (other file read, pass, commit, re-index)",
        [&] { return dv::RunFieldsProcessing(store, nullptr, [&] { return job.Worker(store); }) != 0; },
        {{"mawk", mawk, session.SameAsWorking(mawkOut)},
         {"join", join, bench::CheckBy("the same lines in any order, CR LF as LF", [&] {
              return bench::SameLinesAnyOrder(session.Working(), joinOut);
          })}});
    pair.Peers[0].Writes = mawkOut;
    pair.Peers[1].Writes = joinOut;
    pair.OursWrites = [&] { return store.WorkingPath; };
    pair.AsRepeated = true;
    int records = 0;
    pair.AfterOurs = [&] {
        records = store.RecordCount;
        session.Undo(); // back to the loaded data for the next run
        store.SelFirstRecord = 0;
        store.SelLastRecord = store.RecordCount - 1;
    };
    const bool ok = bench::RunPair(pair, runs).Ok;
    for (const std::string& f : {mawkOut, joinOut, joinOut + ".o", joinOut + ".d", other})
        std::remove(f.c_str());
    if (!ok) return 1;
    std::printf("%d records written; peak resident memory of the engine process: %.1f MiB\n", records,
                bench::PeakRssMiB());
    return 0;
}

dv::LineDelExtParams DeleteParams(const std::string& other) {
    dv::LineDelExtParams p;
    p.Another = other;
    p.NowPos = {1, 0, 0, 0, 0};
    p.AnotherPos = {1, 0, 0, 0, 0};
    return p;
}

bench::Registration del("otherfile-delete", "DATA [RUNS] [OTHER-LINES]  delete records found in another file",
                        [](const std::vector<std::string>& args) {
                            return RunJob(args, "otherfile-delete", [](const std::string& other) {
                                return Job{"NR==FNR{k[$1];next} !($1 in k)",
                                           "join -t, -v 2 $OUT.o $OUT.d > $OUT",
                                           [p = DeleteParams(other)](dv::WorkStore& s) {
                                               int deleted = 0;
                                               return dv::DeleteRecordsByOtherFile(s, nullptr, p, deleted);
                                           }};
                            });
                        });

bench::Registration upd(
    "otherfile-update", "DATA [RUNS] [OTHER-LINES]  replace records by another file's lines",
    [](const std::vector<std::string>& args) {
        return RunJob(args, "otherfile-update", [](const std::string& other) {
            dv::LineUpdExtParams p;
            static_cast<dv::OtherFileKeys&>(p) = DeleteParams(other);
            p.UpdAdd = 1;
            // The other file's line where the key meets one, else the record.
            return Job{"NR==FNR{if(!($1 in b))b[$1]=$0;next} {print (($1 in b)?b[$1]:$0)}",
                       "join -t, -o 1.1,1.2,1.3 $OUT.o $OUT.d > $OUT && join -t, -v 2 $OUT.o $OUT.d >> $OUT",
                       [p](dv::WorkStore& s) {
                           int added = 0, updated = 0;
                           return dv::UpdateRecordsFromOtherFile(s, nullptr, p, added, updated);
                       }};
        });
    });

bench::Registration tail("otherfile-tail-add",
                         "DATA [RUNS] [OTHER-LINES]  add two fields of another file by key",
                         [](const std::vector<std::string>& args) {
                             return RunJob(args, "otherfile-tail-add", [](const std::string& other) {
                                 dv::TailAddParams p;
                                 static_cast<dv::OtherFileKeys&>(p) = DeleteParams(other);
                                 p.AddField = {2, 3, 0, 0, 0};
                                 p.OtherFieldCount = 3;
                                 p.FirstRecord = 0;
                                 p.LastRecord = INT32_MAX;
                                 p.AddPos = 12;
                                 return Job{"NR==FNR{if(!($1 in b))b[$1]=$2\",\"$3;next} "
                                            "{print $0 \",\" (($1 in b)?b[$1]:\",\")}",
                                            "join -t, -a 2 -e \"\" -o "
                                            "2.1,2.2,2.3,2.4,2.5,2.6,2.7,2.8,2.9,2.10,2.11,2.12,1.2,1.3 "
                                            "$OUT.o $OUT.d > $OUT",
                                            [p](dv::WorkStore& s) {
                                                dv::TailAddParams q = p;
                                                q.AddPos = s.FieldCount;
                                                return dv::AddFieldsFromOtherFile(s, nullptr, q);
                                            }};
                             });
                         });

bench::Registration
    code("otherfile-code-change", "DATA [RUNS] [OTHER-LINES]  replace field 1 by another file's field 2",
         [](const std::vector<std::string>& args) {
             return RunJob(args, "otherfile-code-change", [](const std::string& other) {
                 dv::CodeCngParams p;
                 p.Another = other;
                 p.AnotherFD1 = 1;
                 p.AnotherFD2 = 2;
                 return Job{"NR==FNR{if(!($1 in b))b[$1]=$2;next} {if($1 in b)$1=b[$1]; print}",
                            "join -t, -o 1.2,2.2,2.3,2.4,2.5,2.6,2.7,2.8,2.9,2.10,2.11,2.12 $OUT.o $OUT.d > "
                            "$OUT && join -t, -v 2 $OUT.o $OUT.d >> $OUT",
                            [p](dv::WorkStore& s) {
                                s.FieldMarks.fill(0);
                                s.FieldMarks[0] = 1;
                                return dv::ReplaceValuesFromReference(s, nullptr, p);
                            }};
             });
         });

} // namespace
