// char-replace [FILE] [RUNS]: the character commands on a gen-csv file (made with 10^7
// records when FILE is not given), each as the whole processing (rewrite, commit and
// re-index, then undone), against sed and mawk doing the same rewrite into a file in the
// same run. Medians of RUNS runs.
//
// Many pairs: every occurrence of each pair in list order (the method that sed's s///g
// lines give), with 100 and with 5,000 literal pairs of which the data's own words are a
// few dozen. sed tries every pair on every line, so the 5,000-pair peer is timed on the
// first 10^5 records, and ours is timed on that same prefix beside its full-file time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "shori/char/BoxDel.h"
#include "shori/char/CharCng.h"
#include "shori/char/CharOne.h"
#include "shori/char/FieldMoji.h"
#include "shori/char/FieldMojiDel.h"
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"

namespace {

using bench::ShellQuote;

// Pairs whose bytes sed reads literally (no regex or command characters, none as a trail byte).
bool SedSafe(const std::string& s) {
    return s.find_first_of("\\/.[]*^$&") == std::string::npos;
}

std::string Tag(const char* lead, size_t n) {
    std::string t(lead);
    t += std::to_string(n);
    t += '>';
    return t;
}

// `count` pairs: the words of the generated data first (each to a short tag), then words
// that look alike but do not occur.
dv::ReplacementPairs MakePairs(int count) {
    const char8_t* words[] = {
        u8"佐藤",     u8"鈴木",     u8"高橋",   u8"田中",         u8"伊藤",       u8"渡辺",
        u8"山本",     u8"中村",     u8"小林",   u8"加藤",         u8"吉田",       u8"山田",
        u8"佐々木",   u8"山口",     u8"松本",   u8"井上",         u8"太郎",       u8"花子",
        u8"一郎",     u8"美咲",     u8"翔太",   u8"陽菜",         u8"大輔",       u8"結衣",
        u8"健太",     u8"さくら",   u8"東京都", u8"大阪府",       u8"北海道",     u8"愛知県",
        u8"福岡県",   u8"神奈川県", u8"京都府", u8"兵庫県",       u8"宮城県",     u8"広島県",
        u8"中央区",   u8"港町",     u8"緑ヶ丘", u8"桜台",         u8"本町",       u8"栄町",
        u8"一丁目",   u8"二丁目",   u8"三丁目", u8"コーポ青葉",   u8"サンハイツ", u8"シルバー",
        u8"ゴールド", u8"プラチナ", u8"要確認", u8"ポイント移行", u8"タナカ",     u8"ヤマダ",
        u8"ササキ",   u8"イノウエ", u8"ハナコ", u8"サクラ"};
    dv::ReplacementPairs p;
    for (const char8_t* w : words) {
        if (static_cast<int>(p.BeforeStrings.size()) >= count) break;
        const std::string b = dv::Sjis(w);
        if (!SedSafe(b)) continue;
        p.BeforeStrings.push_back(b);
        p.AfterStrings.push_back(Tag("<", p.BeforeStrings.size()));
    }
    const std::string town = dv::Sjis(u8"大字"), street = dv::Sjis(u8"番地");
    for (int k = 0; static_cast<int>(p.BeforeStrings.size()) < count; ++k) {
        p.BeforeStrings.push_back(town + std::to_string(10000 + k) + street);
        p.AfterStrings.push_back(Tag("<x", static_cast<size_t>(k)));
    }
    return p;
}

std::string SedScript(const dv::ReplacementPairs& p) {
    std::string s;
    for (int k = 0; k < p.PairCount(); ++k)
        s += "s/" + p.BeforeStrings[static_cast<size_t>(k)] + "/" + p.AfterStrings[static_cast<size_t>(k)] +
             "/g\n";
    return s;
}

int Run(const std::vector<std::string>& args) {
    const std::string path = bench::DataArg(args, 0, 10000000);
    const int runs = bench::RunsArg(args, 1);
    if (!bench::HaveTools({"mawk", "sed"})) return 1;
    // The first 10^5 records for the 5,000-pair peer.
    const std::string prefix = bench::TempPath("char-replace-head.csv");
    if (!bench::Shell("head -n 100000 " + ShellQuote(path) + " > " + ShellQuote(prefix))) return 1;
    bench::BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::WorkStore& store = session.Store;

    const std::string peerOut = bench::TempPath("char-replace.peer.out");
    // Ours on every record with the given fields (1-based; empty: all) marked against a
    // peer command over `file`, the outputs compared byte for byte.
    auto row = [&](const char* name, std::vector<int> marks, const std::function<int()>& worker,
                   const char* peerName, const std::string& command, const std::string& file, int times = 0) {
        if (marks.empty()) marks = session.AllFields();
        std::vector<bench::Peer> peers;
        if (!command.empty())
            peers.push_back({peerName,
                             "LC_ALL=C " + command + " " + ShellQuote(file) + " > " + ShellQuote(peerOut),
                             session.SameAsWorking(peerOut)});
        session.Compare(name, marks, worker, std::move(peers), times ? times : runs);
    };
    auto awk = [&](const char* program) {
        return "mawk -F, -v OFS=, -f " +
               ShellQuote(dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/char-replace/" + program);
    };
    auto all = [&] { return session.All(); };

    dv::CharCngOptions every;
    every.Houhou = 2;
    every.OnlyOne = 0;
    const dv::ReplacementPairs p100 = MakePairs(100), p5000 = MakePairs(5000);
    const std::string sed100 = bench::TempPath("char-replace-100.sed");
    const std::string sed5000 = bench::TempPath("char-replace-5000.sed");
    bench::WriteFile(sed100, SedScript(p100));
    bench::WriteFile(sed5000, SedScript(p5000));

    row(
        "many pairs: 100, every occurrence", {},
        [&] { return dv::ReplaceFieldsByPairs(store, nullptr, all(), p100, every); }, "sed",
        "sed -f " + ShellQuote(sed100), path);
    row(
        "many pairs: 5,000, every occurrence (no peer: sed tries every pair on every line, see the 10^5 row)",
        {}, [&] { return dv::ReplaceFieldsByPairs(store, nullptr, all(), p5000, every); }, "", "", path);

    dv::CharOneOptions one;
    one.Goku1 = dv::Sjis(u8"東京都");
    one.Goku2 = dv::Sjis(u8"東京");
    long long count = 0;
    row(
        "one string, whole field", {},
        [&] { return dv::ReplaceSingleString(store, nullptr, all(), one, nullptr, count); }, "sed",
        "sed " + ShellQuote("s/" + one.Goku1 + "/" + one.Goku2 + "/g"), path);

    dv::FieldMojiOptions add;
    add.Houhou = 1;
    add.AddMoji = "#";
    row(
        "adding characters: a string in front", {},
        [&] { return dv::AddCharactersToFields(store, nullptr, all(), add); }, "mawk", awk("addfront.awk"),
        path);

    dv::FieldMojiDelOptions del;
    del.DelMoji = "0";
    row(
        "deleting runs: leading zeros of field 1", {1},
        [&] { return dv::DeleteConsecutiveChars(store, nullptr, all(), del); }, "mawk",
        awk("leadingzeros.awk"), path);

    // The address field wrapped in parentheses (committed once), then the enclosures deleted.
    dv::FieldMojiOptions wrap;
    wrap.Houhou = 2;
    if (!session.Process({5}, [&] { return dv::AddCharactersToFields(store, nullptr, all(), wrap); }))
        return 1;
    const std::string wrapped = bench::TempPath("char-replace-wrapped.csv");
    if (!bench::Shell("cp " + ShellQuote(session.Working()) + " " + ShellQuote(wrapped))) return 1;
    dv::BoxDelOptions box;
    std::tie(box.BoxMojiL, box.BoxMojiR) = dv::BuiltInBrackets(0);
    row(
        "enclosed strings deleted (address in parentheses)", {},
        [&] { return dv::ProcessEnclosedStrings(store, nullptr, all(), box, count); }, "sed",
        "sed " + ShellQuote("s/([^)]*)/()/g"), wrapped);

    // The 5,000 pairs against sed on the same first 10^5 records.
    if (!session.Open(prefix)) return 1;
    session.App.FieldDelimiter.assign(1, ',');
    row(
        "many pairs: 5,000, first 10^5 records", {},
        [&] { return dv::ReplaceFieldsByPairs(store, nullptr, all(), p5000, every); }, "sed",
        "sed -f " + ShellQuote(sed5000), prefix, 1);
    return 0;
}

bench::Registration reg("char-replace", "[FILE] [RUNS]  character replacement commands against sed and mawk",
                        Run);

} // namespace
