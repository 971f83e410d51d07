/*
 * Turns the figures of the loaded data into tooltip texts and scroll targets for the status bar's
 * panes. Both public functions switch on the field number, work only on their arguments and keep
 * no state. Record numbers are zero-based in the figures and shown one-based in the tips. Fields
 * without a tip give an empty string, and fields without a jump give a default PaneJump that
 * neither scrolls nor selects.
 */
#include "app/StatusTips.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dv {
namespace {

// Formats with a single %lld leave the second argument unused, which the printf family allows.
// Both values are long long, so every number in the format needs %lld.
std::string Format(const char* format, long long a, long long b = 0) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// A position past the end reads as 0; without the test substr would throw. Parsing stops at the
// first character that is not a digit.
int Number(const std::string& s, size_t pos, size_t len) {
    return pos < s.size() ? std::atoi(s.substr(pos, len).c_str()) : 0;
}

} // namespace

std::string StatusPaneTip(int field, const PaneData& d, const std::string& paneText,
                          const std::string& infoText) {
    switch (field) {
    case InfoField:
        return infoText;
    case ElapsedTimePane: {
        // The parts are read at fixed positions: 01:23:45.678 gives 1 hour, 23 minutes, 45 seconds
        // and 678 milliseconds. Text without a colon at position 2 is not a time and gets no tip.
        if (paneText.size() < 3 || paneText[2] != ':') return {};
        char buf[256];
        std::snprintf(buf, sizeof buf, "【処理時間】\n処理に要した時間を\n表示します\n%d時間%d分%d秒%dミリ秒",
                      Number(paneText, 0, 2), Number(paneText, 3, 2), Number(paneText, 6, 2),
                      Number(paneText, 9, 3));
        return buf;
    }
    case FileTypePane: {
        // The field count is tested before the delimiter, since with a single field the delimiter
        // says nothing about the file.
        const char* kind = d.FieldCount == 1    ? "区切りのないテキスト"
                           : d.Delimiter == "," ? "コンマ区切り"
                                                : "TAB区切り";
        return std::string("【ファイル種別】\n現在セットされているファイル種別は、\n") + kind +
               "ファイルです";
    }
    case DelimiterPane: {
        std::string tip = "【フィールド区切り文字】\n現在セットされているファイル";
        if (d.FieldCount == 1) return tip + "にはフィールド区切りがありません。";
        tip += "のフィールド区切り文字は、「" + d.Delimiter + "」です";
        if (d.Delimiter != ",") tip += "\nビューの右クリックメニューから変更することができます";
        return tip;
    }
    case RecordCountPane:
        return Format("【レコード数】\n現在セットされている\nファイルのレコード数:%lld", d.RecordCount);
    case SelFirstRecordPane:
        if (d.SelFirstRecord == -1) return "【選択開始レコード】\n選択レコードがありません";
        return Format("【選択開始レコード】\n選択開始レコード: "
                      "%lldレコード目\nここをＷクリックするとレコードを表示します",
                      d.SelFirstRecord + 1);
    case SelLastRecordPane:
        if (d.SelFirstRecord == -1) return "【選択終了レコード】\n選択レコードがありません。";
        return Format("【選択終了レコード】\n選択終了レコード: "
                      "%lldレコード目\nここをＷクリックするとレコードを表示します",
                      d.SelLastRecord + 1);
    case MostFieldsPane:
        return Format("【最多フィールド数】\nフィールド数:%lld\nレコードNo:%"
                      "lld\nここをＷクリックするとレコードを表示します",
                      d.FieldCount, d.MostFieldsRecord + 1);
    case FewestFieldsPane:
        return Format("【最少フィールド数】\nフィールド数:%lld\nレコードNo:%"
                      "lld\nここをＷクリックするとレコードを表示します",
                      d.FewestFields, d.FewestFieldsRecord + 1);
    case LongestLinePane:
        return Format("【最長レコード長】\nレコード長:%lldバイト\nレコードNo:%"
                      "lld\nここをＷクリックするとレコードを表示します",
                      d.LongestLine, d.LongestLineRecord + 1);
    case ShortestLinePane:
        return Format("【最短レコード長】\nレコード長:%lldバイト\nレコードNo:%"
                      "lld\nここをＷクリックするとレコードを表示します",
                      d.ShortestLine, d.ShortestLineRecord + 1);
    case ModifiedPane:
        return "【更新の有無】\n* "
               "が表示されているときは、\n現在セットされているファイルが\n更新されていることを表しています";
    default:
        return {};
    }
}

PaneJump PaneDoubleClick(int field, const PaneData& d) {
    PaneJump j;
    switch (field) {
    case SelFirstRecordPane:
    case SelLastRecordPane: {
        // When all records fit in the view there is nothing to scroll to.
        if (d.VisibleRows >= d.RecordCount) return j;
        const int64_t record = field == SelFirstRecordPane ? d.SelFirstRecord : d.SelLastRecord;
        j.Scroll = true;
        // Puts the record in the middle of the view: with 40 visible rows, record 500 gives top
        // record 480, and record 5 gives 0 instead of -15. The inner max keeps the upper bound
        // from falling below the lower one, which std::clamp requires.
        j.TopRecord =
            std::clamp<int64_t>(record - d.VisibleRows / 2, 0, std::max<int64_t>(0, d.RecordCount - 1));
        return j;
    }
    case MostFieldsPane:
    case FewestFieldsPane:
    case LongestLinePane:
    case ShortestLinePane: {
        const int64_t record = field == MostFieldsPane     ? d.MostFieldsRecord
                               : field == FewestFieldsPane ? d.FewestFieldsRecord
                               : field == LongestLinePane  ? d.LongestLineRecord
                                                           : d.ShortestLineRecord;
        if (record < 0) return j;
        j.Select = true;
        j.Record = record;
        j.Scroll = true;
        // Puts the record at the top, but stops where the last page is full: of 1000 records with
        // 40 visible, record 300 gives 300 and record 990 gives 960. With fewer records than rows
        // the difference is negative and the outer max makes it 0.
        j.TopRecord = std::max<int64_t>(0, std::min(record, d.RecordCount - d.VisibleRows));
        return j;
    }
    default:
        return j;
    }
}

} // namespace dv
