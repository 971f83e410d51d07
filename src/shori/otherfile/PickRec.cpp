/*
 * Copies chosen fields of the CSV lines that pass a set of conditions into one result file, and
 * keeps the set-up in the profile and in ".prs" files. RunExtraction hands each source in turn to
 * ExtractFromFile, where a line is sampled by its index, split, tested against the conditions and
 * reduced to its output line. Numeric bounds exist twice, as typed texts and as parsed values, so
 * code that fills the texts must call ParseBounds before a condition is tested. A ".prs" file has
 * no keys, only an order of lines, so BuildSettingsLines and ReadSettingsFile must change
 * together.
 */
#include "shori/otherfile/PickRec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/StringTable.h"
#include "common/ToolFiles.h"
#include "common/UnitChoice.h"
#include "document/WorkStore.h"
#include "platform/Ascii.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/Utf8.h"
#include "shori/common/FieldLoop.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

namespace {

constexpr int kSamplingGroup = 1; // saved before the output's and the conditions' checks
constexpr int kAndGroup = 2;      // saved before the current condition's check
constexpr int kLastPathGroup = 3; // saved as a settings file is loaded

// std::clamp needs lo to be at most 99; both callers pass 1.
int Clamp99(int v, int lo) {
    return std::clamp(v, lo, 99);
}

} // namespace

// Passes compares these parsed values but judges from the texts whether a bound is open, so both
// must come from the same texts.
void PickCondition::ParseBounds() {
    NumValue1 = DecimalValue(NumRange1);
    NumValue2 = DecimalValue(NumRange2);
}

// With RightMoji ":" the field "ab:c" gives "ab" for kind 1 and "c" for kind 2; the delimiter
// itself belongs to neither.
bool PickCondition::RangeText(std::string_view f, int byteUnits, std::string& out) const {
    out.clear();
    switch (RangeType) {
    case 0:
        out.assign(f);
        return true;
    case 1:
    case 2: {
        const size_t at = FindAtCharStart(f, RightMoji);
        // An empty delimiter marks no place in the field, so it fails the condition just as an
        // absent one does.
        if (RightMoji.empty() || at == std::string_view::npos) return false;
        out.assign(RangeType == 1 ? f.substr(0, at) : f.substr(at + RightMoji.size()));
        return true;
    }
    default:
        if (byteUnits) {
            // A Start beyond the field's end would make substr throw, so such a field leaves the
            // text empty. With Start 2 and Length 3, "abcdef" gives "cde" and "abc" gives "c".
            // Counting bytes can cut a two-byte character in half.
            if (static_cast<size_t>(Start) < f.size())
                out.assign(f.substr(static_cast<size_t>(Start), Length));
        } else {
            out = MidChars(f, Start, Length);
        }
        return true;
    }
}

bool PickCondition::Passes(std::string_view field, int byteUnits) const {
    std::string a;
    if (!RangeText(field, byteUnits, a)) return false;
    // An empty bound is open, except the upper one when both are empty: then it
    // takes its empty value (only an empty text, or values up to 0, pass).
    switch (Kijun) {
    // The comparison goes byte by byte, unsigned, and both bounds are included. From "B" to "D",
    // the text "D" passes but "DA" does not, since a longer text sorts after its own beginning.
    case 0: {
        const std::string_view v(a);
        if (!CharRange1.empty() && v < std::string_view(CharRange1)) return false;
        if ((!CharRange2.empty() || CharRange1.empty()) && v > std::string_view(CharRange2)) return false;
        return true;
    }
    case 1: {
        const double v = DecimalValue(a);
        if (!NumRange1.empty() && v < NumValue1) return false;
        if ((!NumRange2.empty() || NumRange1.empty()) && v > NumValue2) return false;
        return true;
    }
    case 2:
        // In CP932 the second byte of a character can equal an ASCII byte such as 0x5C, so a plain
        // byte search could match in the middle of a character.
        return FindAtCharStart(a, Moji) != std::string_view::npos;
    case 3:
        return a == Moji;
    default:
        return false;
    }
}

// The one table behind Load, Save and the group saves, built on the first call and shared
// afterwards. The settings files do not use it: a new setting that belongs in them too needs its
// line in BuildSettingsLines and ReadSettingsFile.
const SettingList<PickRecParams>& PickRecParams::Settings() {
    using O = PickRecParams;
    using C = PickCondition;
    // clang-format off
    static const SettingList<C> condition{
        Int("Kijun", &C::Kijun, 0, 3),
        Text("CharRange1", &C::CharRange1),
        Text("CharRange2", &C::CharRange2),
        Text("NumRange1", &C::NumRange1),
        Text("NumRange2", &C::NumRange2),
        Int("RangeType", &C::RangeType, 0, 3),
        Text("RightMoji", &C::RightMoji),
        Int("Start", &C::Start, 0, 99),
        Int("Length", &C::Length, 1, 99),
        Text("Moji", &C::Moji),
    };
    static const SettingList<O> list = SettingList<O>{
        // written by the dialog frame's unit switch as it changes
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(),
        Int("AllRec", &O::AllRec, 0, 1).OrElse(0).SavedIn(kSamplingGroup),
        Int("StartRec", &O::StartRec, 1, 99).SavedIn(kSamplingGroup),
        Int("Kankaku", &O::Kankaku, 1, 99).SavedIn(kSamplingGroup),
        Int("And", &O::And, 0, 1).OrElse(0).SavedIn(kAndGroup),
        Int("Folder", &O::Folder, 0, 1).OrElse(0),
        Text("FolderPath", &O::FolderPath),
        Text("FileName", &O::FileName),
        Flag("AddFileName", &O::AddFileName),
        Flag("AddMidashi", &O::AddMidashi),
        Text("LastPath", &O::LastPath).SavedIn(kLastPathGroup),
    }.Add(EachOf(&O::Cond, condition));
    // clang-format on
    return list;
}

void PickRecParams::Load(Profile& pr) {
    Settings().Load(pr, Section, *this);
    for (PickCondition& c : Cond) {
        c.Field = 0; // the dialog gives the fields
        // The table fills only the bound texts, so the values have to be derived here.
        c.ParseBounds();
    }
}

void PickRecParams::Save(Profile& pr) const {
    Settings().Save(pr, Section, *this);
}

void PickRecParams::SaveSampling(Profile& pr) const {
    Settings().SaveGroup(pr, Section, *this, kSamplingGroup);
}

void PickRecParams::SaveAnd(Profile& pr) const {
    Settings().SaveGroup(pr, Section, *this, kAndGroup);
}

void PickRecParams::SaveLastPath(Profile& pr) const {
    Settings().SaveGroup(pr, Section, *this, kLastPathGroup);
}

bool PickRecParams::Sampled(long long e) const {
    if (AllRec) return true;
    const long long first = StartRec - 1;
    // The order test must stand beside the remainder: with StartRec 6 and Kankaku 5, index 0 gives
    // -5 % 5 == 0 and would be taken too early. The max keeps a Kankaku of 0 from dividing by
    // zero.
    return e >= first && (e - first) % std::max(Kankaku, 1) == 0;
}

// Conditions with Field 0 are left out of the decision. With And the first failure decides,
// without it the first pass does.
bool PickRecParams::Passes(const std::vector<std::string_view>& fields) const {
    bool used = false;
    for (const PickCondition& c : Cond) {
        if (c.Field <= 0) continue;
        used = true;
        const size_t k = static_cast<size_t>(c.Field - 1);
        // A line with too few fields is tested as if the missing field were empty, so "equals"
        // with an empty Moji passes on it.
        const bool pass = c.Passes(k < fields.size() ? fields[k] : std::string_view(), ByteMoji);
        if (And && !pass) return false;
        if (!And && pass) return true;
    }
    // Getting here with And means that no used condition failed; without it, that none passed.
    // When no condition is in use the line is refused in both modes.
    return And && used;
}

// A flagged field that the line lacks still gets its comma, so that columns stay in place: flags
// 1, 0, 1 with the fields "a" and "b" give "a,".
void PickRecParams::OutputLine(const std::vector<std::string_view>& fields, std::string_view name,
                               std::string& out) const {
    out.clear();
    bool first = true;
    for (int j = 0; j < OutputFieldCount; ++j) {
        if (j >= static_cast<int>(OutputFlags.size()) || !OutputFlags[j]) continue;
        if (!first) out.push_back(',');
        if (j < static_cast<int>(fields.size())) out.append(fields[j]);
        first = false;
    }
    if (AddFileName) out.append(",").append(name);
}

// Walks the flags just as OutputLine does, so each title stands over its column; a missing title
// leaves an empty one.
std::string PickRecParams::HeaderLine() const {
    std::string out;
    bool first = true;
    for (int j = 0; j < OutputFieldCount; ++j) {
        if (j >= static_cast<int>(OutputFlags.size()) || !OutputFlags[j]) continue;
        if (!first) out.push_back(',');
        if (j < static_cast<int>(Titles.size())) out.append(Titles[j]);
        first = false;
    }
    return out;
}

std::string PickResultPath(const std::string& folder, const std::string& fileName) {
    return JoinPath(folder, fileName + ".csv");
}

bool ResultIsSource(const std::string& result, const std::vector<PickSource>& sources) {
    namespace fs = std::filesystem;
    // The error_code overloads keep a path that cannot be resolved from throwing.
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(result, ec);
    for (const PickSource& s : sources) {
        std::error_code e1;
        // Finds the same file under another name, such as a hard link, which comparing paths would
        // miss.
        if (fs::equivalent(result, s.Path, e1)) return true;
        std::error_code e2;
        const fs::path c = fs::weakly_canonical(s.Path, e2);
        // Both errors are checked because a failed weakly_canonical returns an empty path, and two
        // failures would otherwise compare equal.
        if (!ec && !e2 && c == r) return true;
    }
    return false;
}

namespace {

void WriteHeaderLine(ToolOutput& result, const PickRecParams& p) {
    result.WriteLine(p.HeaderLine());
}

// The lines of one source that pass, into the result. 0 when the file cannot be read
// (its message shown).
int ExtractFromFile(UiOwner owner, ToolOutput& result, const PickRecParams& p, const PickSource& s,
                    std::vector<std::string_view>& fields, std::string& out) {
    OtherFileReader in;
    if (!OpenOtherFileLines(s.Path, in)) {
        ShowOpenFailure(owner, s.Path, in.LastError());
        return 0;
    }
    const std::string name = DataTextOfPath(s.Name);
    std::string_view line;
    // The index counts every line read, also those not sampled, so sampling goes by the position
    // in the file and starts afresh with each source.
    for (long long e = 0; in.Next(line); ++e) {
        if (!p.Sampled(e)) continue;
        // A set-up without output fields has a count of 0; the splitter is still asked for at
        // least one field. The fields are views, so they must be used up before the next line is
        // read.
        SplitFieldViews(line, ',', std::max(p.OutputFieldCount, 1), fields);
        if (!p.Passes(fields)) continue;
        p.OutputLine(fields, name, out);
        result.WriteLine(out);
    }
    // When reading fails part way, the lines already written stay in the result, although the
    // caller counts the source as not read.
    return CheckReadToEnd(owner, s.Path + "\n", in) ? 1 : 0;
}

} // namespace

int RunExtraction(UiOwner owner, const PickRecParams& p, const std::vector<PickSource>& sources,
                  const std::string& resultPath, FilesRead* read) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    ToolOutput result;
    if (!result.Create(resultPath)) {
        ShowOpenFailure(owner, resultPath, result.LastError());
        return 0;
    }
    if (p.AddMidashi) WriteHeaderLine(result, p);

    // Nothing between here and EndBusy returns early, so the busy state is always ended, also
    // after a No.
    ui.BeginBusy();
    // Progress in files, as the tools that read many files count it.
    ui.SetProgressRange(0, static_cast<int>(sources.size()));
    ui.SetProgressPos(0);
    // Kept outside the loop so that their storage is reused from source to source.
    std::vector<std::string_view> fields;
    std::string out;
    // Becomes 0 only by the user's No; a source passed over with Yes leaves it at 1.
    int ok = 1;
    int sourcesRead = 0;
    for (size_t i = 0; i < sources.size() && ok; ++i) {
        ui.SetStatusInfo(sources[i].Path);
        if (ExtractFromFile(owner, result, p, sources[i], fields, out))
            ++sourcesRead;
        else if (MessageBoxById(owner, "", 30037, mb::YesNo | mb::IconQuestion) != mb::IdYes)
            ok = 0;
        ui.SetProgressPos(static_cast<int>(i + 1));
    }
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
    ui.EndBusy();
    // The second number also covers sources never tried: of three sources, one read and then a No
    // at the second give 1 and 2.
    if (read) *read = {sourcesRead, static_cast<int>(sources.size()) - sourcesRead};
    // No source read: nothing the user asked for, and an earlier result stays as it was.
    if (sourcesRead == 0) {
        if (ok) MessageBoxById(owner, "", 30118, mb::IconError);
        return 0;
    }
    // A No after a failed source keeps what was written, as a finished run does.
    if (!result.Commit(true)) {
        ShowWriteFailure(owner, resultPath, result.LastError());
        return 0;
    }
    // After a No the result has been saved by now, yet the return value is 0.
    return ok;
}

// ---- Settings files ---------------------------------------------------------------

std::vector<std::string> BuildSettingsLines(const PickRecParams& p, const std::vector<PickSource>& sources) {
    // The line order is the file format. There are 5 lines of counts and sampling, 11 for each of
    // the five conditions and 6 for the joining and the output, 66 in all; two sources and three
    // output fields add 2 paths, 3 titles and 3 flags, which makes 74.
    std::vector<std::string> l;
    auto num = [&](long long v) { l.push_back(std::to_string(v)); };
    num(static_cast<long long>(sources.size()));
    num(p.OutputFieldCount);
    num(p.AllRec);
    num(p.StartRec);
    num(p.Kankaku);
    for (const PickCondition& c : p.Cond) {
        num(c.Field);
        num(c.Kijun);
        l.push_back(c.CharRange1);
        l.push_back(c.CharRange2);
        l.push_back(c.NumRange1);
        l.push_back(c.NumRange2);
        num(c.RangeType);
        l.push_back(c.RightMoji);
        num(c.Start);
        num(c.Length);
        l.push_back(c.Moji);
    }
    num(p.And);
    num(p.Folder);
    // Paths and the name as their bytes: read back, they name the same files.
    l.push_back(p.FolderPath);
    l.push_back(p.FileName);
    num(p.AddFileName);
    num(p.AddMidashi);
    // The reader looks for paths, titles and flags only when the source count is above 0, so none
    // of them may be written here.
    if (sources.empty()) return l;
    for (const PickSource& s : sources) l.push_back(s.Path);
    // Titles and flags are padded to OutputFieldCount lines even when their lists are shorter,
    // because the reader takes exactly that many.
    for (int j = 0; j < p.OutputFieldCount; ++j)
        l.push_back(LeftByByteLength(255, j < static_cast<int>(p.Titles.size()) ? p.Titles[j] : ""));
    for (int j = 0; j < p.OutputFieldCount; ++j)
        num(j < static_cast<int>(p.OutputFlags.size()) ? p.OutputFlags[j] : 0);
    return l;
}

int WriteSettingsFile(UiOwner owner, const std::string& path, const PickRecParams& params,
                      const std::vector<PickSource>& sources) {
    ToolOutput file;
    if (file.Create(path)) {
        for (const std::string& line : BuildSettingsLines(params, sources)) file.WriteLine(line);
        if (file.Commit(true)) return 1;
    }
    // Reached when either Create or Commit fails; both share this message.
    ShowWriteFailure(owner, path, file.LastError());
    return 0;
}

namespace {

// A number of a settings file: leading blanks, an optional sign, the digits up to the
// first other character; 0 when there are none.
int SettingsNumber(const std::string& text) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Where long has 64 bits, "3000000000" becomes 2147483647 here instead of wrapping in the
    // cast.
    return static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// A path of a settings file as it names a file now: its bytes. A file written before
// held the CP932 form of a UTF-8 name; when the bytes name nothing and the parts that are
// CP932 (and not UTF-8) taken back to UTF-8 name something, that is the path.
std::string PathOnDisk(const std::string& bytes) {
    if (bytes.empty() || IsValidUtf8(bytes) || GetPathStatus(bytes).Exists) return bytes;
    std::string utf8;
    size_t start = 0;
    // Each part between separators is converted by itself, since one path can mix UTF-8 and CP932
    // parts. A part that is UTF-8 already or does not convert without loss is kept as its bytes.
    for (;;) {
        size_t end = start;
        while (end < bytes.size() && !IsPathSeparator(bytes[end])) ++end;
        const std::string_view part = std::string_view(bytes).substr(start, end - start);
        bool lossless = false;
        const std::string converted = IsValidUtf8(part) ? std::string() : Cp932ToUtf8(part, "", &lossless);
        utf8 += lossless ? std::string_view(converted) : part;
        if (end == bytes.size()) break;
        utf8 += bytes[end];
        start = end + 1;
    }
    // The converted path counts only if it exists; otherwise the bytes from the file are returned,
    // so a later message names what the file holds.
    return utf8 != bytes && GetPathStatus(utf8).Exists ? utf8 : bytes;
}

bool EndsWithPrs(const std::string& path) {
    return EndsWithNoCase(path, ".prs");
}

} // namespace

// Values go straight into `s` as they are read, so a refusal half way leaves the earlier ones
// changed. A caller that must keep its present set-up should read into a separate PickSettings.
int ReadSettingsFile(UiOwner owner, const std::string& path, PickSettings& s) {
    if (!EndsWithPrs(path)) {
        MessageBoxById(owner, "レコード抽出用設定", 30457, mb::Ok | mb::IconError);
        return 0;
    }
    OtherFileReader in;
    if (!in.Open(path)) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    // No line of a settings file is longer than a record.
    in.LimitLineLength(MaxRecordBytes);
    // A file no writer makes (a count or field number beyond the data's limits, a line
    // longer than a record, a read error) is refused as a whole, before anything is
    // allocated for it.
    auto refuse = [&]() {
        MessageBoxById(owner, path + "\nファイルの", 30050, mb::Ok | mb::IconError);
        return 0;
    };
    // The end of what the file holds: a short file keeps what was read.
    auto ended = [&]() { return in.Failed() || in.TooLong() ? refuse() : 1; };
    // Cleared first, so that each early return leaves it false; only the last step sets it.
    s.Complete = false;
    s.LinesRead = 0;
    std::string text;
    // Copies the line out of the reader's view; the three readers below all go through here, which
    // keeps LinesRead right.
    auto next = [&]() {
        std::string_view v;
        if (!in.Next(v)) return false;
        text.assign(v);
        ++s.LinesRead;
        return true;
    };
    auto num = [&](int& v) {
        if (!next()) return false;
        v = SettingsNumber(text);
        return true;
    };
    auto str = [&](std::string& v) {
        if (!next()) return false;
        v = text;
        return true;
    };
    auto place = [&](std::string& v) {
        if (!next()) return false;
        v = PathOnDisk(text);
        return true;
    };
    PickRecParams& p = s.Params;
    int n = 0, m = 0;
    if (!num(n)) return ended();
    // The source count has no upper limit because paths are appended one by one as their lines
    // arrive, so a huge count costs no memory by itself. The field count sizes two lists at once
    // and is therefore limited.
    if (n < 0) return refuse();
    if (!num(m)) return ended();
    if (m < 0 || m > MaxFields) return refuse();
    p.OutputFieldCount = m;
    if (!num(p.AllRec)) return ended();
    p.AllRec = p.AllRec == 1 ? 1 : 0;
    if (!num(p.StartRec)) return ended();
    p.StartRec = Clamp99(p.StartRec, 1);
    if (!num(p.Kankaku)) return ended();
    p.Kankaku = Clamp99(p.Kankaku, 1);
    for (PickCondition& c : p.Cond) {
        // The chain stops at the first missing line, and the members after it keep the values they
        // had.
        const bool read = num(c.Field) && num(c.Kijun) && str(c.CharRange1) && str(c.CharRange2) &&
                          str(c.NumRange1) && str(c.NumRange2) && num(c.RangeType) && str(c.RightMoji) &&
                          num(c.Start) && num(c.Length) && str(c.Moji);
        // Checked before `read`, so a bad field number is refused even when the file ends within
        // this condition. ParseBounds also runs before that return, to match the bounds a short
        // file did supply.
        if (c.Field < 0 || c.Field > MaxFields) return refuse();
        c.ParseBounds();
        if (!read) return ended();
    }
    if (!num(p.And) || !num(p.Folder)) return ended();
    if (!place(p.FolderPath) || !str(p.FileName)) return ended();
    if (!num(p.AddFileName) || !num(p.AddMidashi)) return ended();
    s.Paths.clear();
    // With no sources the titles and flags keep their former contents and may not match
    // OutputFieldCount, which is why the code using them checks their sizes.
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            std::string v;
            if (!place(v)) return ended();
            s.Paths.push_back(v);
        }
        // Sized before reading, so a file that ends among the titles leaves the remaining ones
        // empty.
        p.Titles.assign(static_cast<size_t>(p.OutputFieldCount), "");
        for (int j = 0; j < p.OutputFieldCount; ++j)
            if (!str(p.Titles[j])) return ended();
        p.OutputFlags.assign(static_cast<size_t>(p.OutputFieldCount), 0);
        for (int j = 0; j < p.OutputFieldCount; ++j) {
            if (!num(p.OutputFlags[j])) return ended();
            p.OutputFlags[j] = p.OutputFlags[j] != 0 ? 1 : 0;
        }
    }
    s.Complete = true;
    return 1;
}

int NameMissingPlaces(UiOwner owner, const PickSettings& settings) {
    // At most this many files are named one by one, so that the message fits the screen.
    constexpr int Named = 10;
    std::string files;
    int missing = 0;
    for (const std::string& path : settings.Paths) {
        if (GetPathStatus(path).IsRegular) continue;
        // Counting goes on past the limit: 12 missing files give 10 named ones and a closing line
        // that says 2 more.
        if (++missing > Named) continue;
        // Opened only to learn the system's reason. Something that opens but is no regular file
        // has no such error, and an empty reason is passed.
        NativeFile f;
        f.Open(path, NativeFile::Mode::Read);
        files += WithReason(path, f.IsOpen() ? std::string() : f.LastError());
    }
    if (missing > Named) files += "…ほか" + std::to_string(missing - Named) + "ファイル\n";
    std::string text;
    if (missing > 0) text = files + LoadStringById(30003);
    const PickRecParams& p = settings.Params;
    if (p.Folder != 0 && !p.FolderPath.empty()) {
        std::error_code ec;
        const auto st = std::filesystem::status(p.FolderPath, ec);
        if (!std::filesystem::is_directory(st)) {
            if (!text.empty()) text += "\n\n";
            // When the path exists but is something other than a folder, status reports no error,
            // so the text for ENOTDIR serves as the reason.
            const std::string reason = ec ? ec.message() : std::generic_category().message(ENOTDIR);
            text += WithReason(p.FolderPath, reason) + LoadStringById(30115);
            ++missing;
        }
    }
    if (missing > 0) App().GetUi().MessageBox(owner, text, AppState::AppName(), mb::Ok | mb::IconError);
    return missing;
}

} // namespace dv
