#include "office/suite/OfficeSuite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include <unistd.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/PathNames.h"
#include "platform/Process.h"
#include "platform/TempFiles.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

std::string& ProgramSetting() {
    static std::string program;
    return program;
}
int& TimeLimitSetting() {
    static int ms = 0;
    return ms;
}
int64_t& MemoryLimitSetting() {
    static int64_t bytes = 0;
    return bytes;
}
std::string& ProfileSetting() {
    static std::string folder;
    return folder;
}

// What the default limit gives each start of the suite.
constexpr int64_t StartAllowanceMs = 60'000;

// The default limit: a minute for the suite's start, and more for each input and
// each megabyte of input.
int DefaultTimeLimit(const std::vector<std::string>& inputs) {
    int64_t ms = StartAllowanceMs;
    for (const auto& in : inputs) {
        std::error_code ec;
        const auto size = fs::file_size(fs::path(in), ec);
        ms += 20'000 + (ec ? 0 : static_cast<int64_t>(size / (1 << 20)) * 10'000);
    }
    return static_cast<int>(std::min<int64_t>(ms, 3'600'000));
}

std::string LowerExtension(const std::string& path) {
    return AsciiLower(fs::path(path).extension().string());
}

// Paths the suite reported writing, in its order ("… -> <path>" lines of its output).
std::vector<std::string> ReportedPaths(const std::string& output) {
    std::vector<std::string> paths;
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t arrow = line.rfind(" -> ");
        if (arrow != std::string::npos) {
            std::string path = line.substr(arrow + 4);
            const size_t using_ = path.find(" using filter");
            if (using_ != std::string::npos) path.resize(using_);
            paths.push_back(path);
        }
        pos = end + 1;
    }
    return paths;
}

// What the suite reported of each input it could not open, by the inputs' paths as given
// to it: it takes them in order and writes for each either "convert <path> …" or, when
// it cannot open it, "Error: …" without the path.
std::vector<std::string> RefusalReports(const std::string& output, const std::vector<std::string>& given) {
    std::vector<std::string> reports(given.size());
    size_t next = 0, pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        while (next < given.size() && given[next].empty()) ++next; // not given to the suite
        if (line.starts_with("convert ")) {
            for (size_t i = next; i < given.size(); ++i)
                if (!given[i].empty() && line.compare(8, given[i].size() + 1, given[i] + " ") == 0) {
                    next = i + 1;
                    break;
                }
        } else if (line.starts_with("Error: ") && next < given.size()) {
            reports[next++] = line;
        }
    }
    return reports;
}

// What the suite is doing, from its output so far: it reports each input as it takes
// it up ("convert <in> -> <out> ..."), so the count of reports tells which one runs.
// `names` are the inputs of this run, which are inputs first+1 .. of `total`.
std::string ConvertingText(const std::string& output, const std::vector<std::string>& names, size_t first,
                           size_t total) {
    if (names.empty()) return {};
    size_t reported = 0;
    for (size_t pos = output.find(" -> "); pos != std::string::npos; pos = output.find(" -> ", pos + 4))
        ++reported;
    const size_t current = std::clamp<size_t>(reported, 1, names.size());
    std::string text = "変換中... " + NameOf(names[current - 1]);
    if (total > 1) text += " (" + std::to_string(first + current) + "/" + std::to_string(total) + ")";
    return text;
}

// The suite's settings of this program's runs, as items of the suite's own record of its
// changed settings (user/registrymodifications.xcu in its profile):
//  - whether formulas are recalculated on load (Office Open XML and OpenDocument; the
//    other imports always calculate), always (0) or never (1, the results the workbook
//    stores are shown), as the run's workbooks ask (OfficeSuite::Convert);
//  - the locale the suite formats and calculates in: for the workbook imports the
//    Japanese one of the program's users, so that era and weekday formats
//    (TEXT(A2,"ggge年m月d日"), "aaaa") give 令和6年1月15日 and 月曜日 as the users'
//    spreadsheet does; the other runs (a text's CSV import, documents) keep the suite's
//    own choice, as the locale decides which fields a text's import takes for dates.
struct OwnSetting {
    const char* Path;
    const char* Name;
};
constexpr OwnSetting RecalcSettings[] = {
    {"/org.openoffice.Office.Calc/Formula/Load", "OOXMLRecalcMode"},
    {"/org.openoffice.Office.Calc/Formula/Load", "ODFRecalcMode"},
};
constexpr OwnSetting LocaleSetting = {"/org.openoffice.Setup/L10N", "ooSetupSystemLocale"};

// The locale of a run whose inputs are opened with `import`; empty: the suite's own.
std::string LocaleOf(const std::string& import) {
    const bool workbook = import == office::ExcelPackageImport || import == office::ExcelBinaryImport ||
                          import == office::Excel2003XmlImport;
    return workbook ? "ja-JP" : "";
}

// Puts the settings into the record of the profile at `profile`, keeping every other
// item (the suite writes one item a line): recalculated or not, and the `locale` (none
// when empty). False when it cannot be written.
bool SetOwnSettings(const std::string& profile, bool recalculate, const std::string& locale) {
    const std::string user = profile + "/user", path = user + "/registrymodifications.xcu";
    std::error_code ec;
    fs::create_directories(fs::path(user), ec);
    std::string text;
    NativeFile in;
    if (in.Open(path, NativeFile::Mode::Read)) {
        // A record that cannot be read whole is not written over: its other items would go.
        text.resize(static_cast<size_t>(std::max<int64_t>(in.Size(), 0)));
        if (in.ReadFullAt(0, text.data(), text.size()) != static_cast<int64_t>(text.size())) return false;
    }
    if (text.rfind("</oor:items>") == std::string::npos)
        text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
            "xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n</oor:items>\n";
    // The lines that set what OwnSettings set go; ours come before the end.
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        eol = eol == std::string::npos ? text.size() : eol + 1;
        const std::string_view line(text.data() + at, eol - at);
        bool ours = false;
        for (const OwnSetting& setting : {RecalcSettings[0], RecalcSettings[1], LocaleSetting})
            ours = ours ||
                   (line.find(std::string("oor:path=\"") + setting.Path + "\"") != std::string_view::npos &&
                    line.find(std::string("oor:name=\"") + setting.Name + "\"") != std::string_view::npos);
        if (!ours) kept += line;
        at = eol;
    }
    auto item = [](const OwnSetting& setting, const std::string& value) {
        return std::string("<item oor:path=\"") + setting.Path + "\"><prop oor:name=\"" + setting.Name +
               "\" oor:op=\"fuse\"><value>" + value + "</value></prop></item>\n";
    };
    std::string items;
    for (const OwnSetting& setting : RecalcSettings) items += item(setting, recalculate ? "0" : "1");
    if (!locale.empty()) items += item(LocaleSetting, locale);
    kept.insert(kept.rfind("</oor:items>"), items);
    return kept == text || WriteWholeFile(path, kept);
}

} // namespace

std::string office::CsvImportFilter(char separator, int charset) {
    return std::string(CsvImport) + ":" + std::to_string(static_cast<unsigned char>(separator)) + ",34," +
           std::to_string(charset) + ",1";
}

int office::SuiteCharset(TextCode code) {
    switch (code) {
    case TextCode::Cp932:
        return CharsetMs932;
    case TextCode::Utf8:
        return CharsetUtf8;
    default:
        return 0;
    }
}

std::string FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

bool RemoveFolderTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(fs::path(path), ec);
    return !fs::exists(fs::path(path), ec);
}

void OfficeSuite::SetProgram(std::string program) {
    ProgramSetting() = std::move(program);
}

std::string OfficeSuite::Program() {
    return ProgramSetting().empty() ? std::string("soffice") : ProgramSetting();
}

void OfficeSuite::SetTimeLimit(int ms) {
    TimeLimitSetting() = ms;
}

int OfficeSuite::TimeLimitFor(const std::vector<std::string>& inputs) {
    return TimeLimitSetting() > 0 ? TimeLimitSetting() : DefaultTimeLimit(inputs);
}

void OfficeSuite::SetMemoryLimit(int64_t bytes) {
    MemoryLimitSetting() = bytes;
}

// A fifth of the machine's memory, and at least 2 GiB. The largest ordinary sheets keep
// the suite well below it (a million rows of twelve cells about 1.3 GB resident), while a
// workbook of a few megabytes that unpacks to gigabytes of text is stopped before the
// machine runs short.
int64_t OfficeSuite::MemoryLimit() {
    if (MemoryLimitSetting() > 0) return MemoryLimitSetting();
    const int64_t machine = static_cast<int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    return std::max<int64_t>(machine / 5, int64_t(2) << 30);
}

void OfficeSuite::SetProfileFolder(std::string folder) {
    ProfileSetting() = std::move(folder);
}

OfficeSuite::~OfficeSuite() {
    RemoveRunFolder();
}

void OfficeSuite::RemoveRunFolder() {
    if (!runFolder_.empty()) RemoveFolderTree(runFolder_);
    runFolder_.clear();
}

std::string OfficeSuite::MakeScratchFolder() {
    if (!runFolder_.empty()) return runFolder_;
    const std::string base = GetWorkFolder(nullptr, "office");
    if (base.empty()) return {};
    std::string templ = base + "/runXXXXXX";
    if (!::mkdtemp(templ.data())) return {};
    runFolder_ = templ;
    return runFolder_;
}

OfficeSuite::Result OfficeSuite::Convert(const std::vector<std::string>& inputs, const std::string& filter,
                                         const std::string& inFilter) {
    return Convert(inputs, std::vector<std::string>(inputs.size(), inFilter), filter);
}

OfficeSuite::Result OfficeSuite::Convert(const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& imports, const std::string& filter,
                                         const std::vector<char>& recalculate) {
    outputs_.assign(inputs.size(), {});
    refusals_.assign(inputs.size(), {});
    // The inputs of each import and setting, in the order of their first input.
    using Run = std::pair<std::string, bool>;
    std::vector<Run> order;
    std::map<Run, std::vector<size_t>> byImport;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Run run{i < imports.size() ? imports[i] : std::string(),
                      i >= recalculate.size() || recalculate[i] != 0};
        auto& which = byImport[run];
        if (which.empty()) order.push_back(run);
        which.push_back(i);
    }
    const auto start = std::chrono::steady_clock::now();
    // Each further import starts the suite once more.
    int64_t limit = TimeLimitFor(inputs);
    // The run has at least the time of the files its inputs stand for (ShownNames: a text
    // of which the suite is given only a small part, a workbook's copy).
    if (TimeLimitSetting() <= 0 && ShownNames.size() == inputs.size()) {
        std::vector<std::string> files = ShownNames;
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        limit = std::max<int64_t>(limit, TimeLimitFor(files));
    }
    if (TimeLimitSetting() <= 0 && order.size() > 1)
        limit =
            std::min<int64_t>(limit + StartAllowanceMs * static_cast<int64_t>(order.size() - 1), 3'600'000);
    shownFirst_ = 0;
    for (const Run& run : order) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        if (spent >= limit) return Result::TimedOut;
        const Result r =
            RunOnce(inputs, byImport[run], run.first, run.second, filter, static_cast<int>(limit - spent));
        if (r != Result::Done) return r;
        shownFirst_ += byImport[run].size();
    }
    return Result::Done;
}

OfficeSuite::Result OfficeSuite::RunOnce(const std::vector<std::string>& inputs,
                                         const std::vector<size_t>& which, const std::string& import,
                                         bool recalculate, const std::string& filter, int timeLimit) {
    const std::string program = FindProgram(Program());
    if (program.empty()) return Result::NoSuite;
    const std::string work = GetWorkFolder(nullptr, "");
    const std::string run = MakeScratchFolder();
    if (work.empty() || run.empty()) return Result::Failed;
    // Each run of the object gets folders of its own, so earlier outputs never mix in.
    ++runs_;
    const std::string inDir = run + "/in" + std::to_string(runs_),
                      outDir = run + "/out" + std::to_string(runs_);
    std::error_code ec;
    fs::create_directory(fs::path(inDir), ec);
    fs::create_directory(fs::path(outDir), ec);

    // Inputs under names of our own, so that equal names from several folders (and
    // names the suite would misread) cannot collide.
    const std::string profile = ProfileSetting().empty() ? work + "/lo" : ProfileSetting();
    if (!SetOwnSettings(profile, recalculate, LocaleOf(import))) return Result::Failed;
    std::vector<std::string> args{program, "--headless", "--norestore", "--nolockcheck",
                                  "-env:UserInstallation=" + FileUrl(profile)};
    if (!import.empty()) args.push_back("--infilter=" + import);
    args.push_back("--convert-to");
    args.push_back(filter);
    args.push_back("--outdir");
    args.push_back(outDir);
    std::vector<std::string> stems(which.size()), given, names;
    for (size_t k = 0; k < which.size(); ++k) {
        const std::string& input = inputs[which[k]];
        char stem[32];
        std::snprintf(stem, sizeof stem, "in%05zu", which[k] + 1);
        stems[k] = stem;
        const std::string link = JoinPath(inDir, stems[k] + LowerExtension(input));
        const fs::path target = fs::absolute(fs::path(input), ec);
        fs::create_symlink(target, fs::path(link), ec);
        if (ec) fs::copy_file(fs::path(input), fs::path(link), ec);
        if (!ec) args.push_back(link);
        given.push_back(ec ? std::string() : link);
        names.push_back(which[k] < ShownNames.size() ? ShownNames[which[k]] : input);
    }

    // With nothing to convert the suite would start and wait for work.
    if (args.back() == outDir) return Result::Done;

    const int64_t memory = MemoryLimit();
    const size_t first = shownFirst_, total = inputs.size();
    const ProcessResult r = HasApp() ? RunProcess(args, timeLimit, memory, App().GetUi(), Owner,
                                                  [&](const std::string& output) {
                                                      return ConvertingText(output, names, first, total);
                                                  })
                                     : RunProcess(args, timeLimit, memory);
    if (r.State == ProcessResult::Status::NotStarted) return Result::NoSuite;
    if (r.State == ProcessResult::Status::TimedOut) return Result::TimedOut;
    if (r.State == ProcessResult::Status::Cancelled) return Result::Cancelled;
    if (r.State == ProcessResult::Status::OverMemory) return Result::OverMemory;
    if (r.State == ProcessResult::Status::Killed) return Result::Failed;

    const std::vector<std::string> refusals = RefusalReports(r.Output, given);
    for (size_t k = 0; k < which.size(); ++k) refusals_[which[k]] = refusals[k];
    // Collect each input's outputs: first in the order the suite reported them, then
    // any it did not report, by name.
    std::map<std::string, size_t> byStem;
    for (size_t k = 0; k < stems.size(); ++k) byStem[stems[k]] = which[k];
    auto owner = [&](const std::string& name) -> long {
        // "<stem>.<ext>" or "<stem>-<sheet>.<ext>"
        const size_t cut = name.find_first_of(".-");
        if (cut == std::string::npos) return -1;
        auto it = byStem.find(name.substr(0, cut));
        return it == byStem.end() ? -1 : static_cast<long>(it->second);
    };
    std::vector<std::string> seen;
    for (const auto& path : ReportedPaths(r.Output)) {
        if (FolderOf(path) != TrimTrailingSeparators(outDir)) continue;
        if (!fs::is_regular_file(fs::path(path), ec)) continue;
        const long i = owner(NameOf(path));
        if (i < 0 || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        outputs_[i].push_back(path);
        seen.push_back(path);
    }
    std::vector<std::string> rest;
    for (auto it = fs::directory_iterator(fs::path(outDir), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string path = it->path().string();
        if (std::find(seen.begin(), seen.end(), path) == seen.end()) rest.push_back(path);
    }
    std::sort(rest.begin(), rest.end());
    for (const auto& path : rest) {
        const long i = owner(NameOf(path));
        if (i >= 0) outputs_[i].push_back(path);
    }
    return Result::Done;
}

bool ReportSuiteResult(UiOwner owner, OfficeSuite::Result r, const SuiteMessages& messages) {
    int id = 0;
    switch (r) {
    case OfficeSuite::Result::Done:
        return true;
    case OfficeSuite::Result::Cancelled:
        return false;
    case OfficeSuite::Result::NoSuite:
        id = messages.NoSuite;
        break;
    case OfficeSuite::Result::TimedOut:
        id = messages.TimedOut;
        break;
    case OfficeSuite::Result::Failed:
        id = messages.Failed;
        break;
    case OfficeSuite::Result::OverMemory:
        MessageBoxById(owner,
                       "変換に使うメモリーが上限（" +
                           FormatGroupedNumber(static_cast<int>(OfficeSuite::MemoryLimit() >> 20)) +
                           " MB）を超えたため、中止しました\n",
                       messages.Failed, mb::Ok | mb::IconError);
        return false;
    }
    MessageBoxById(owner, "", id, mb::Ok | mb::IconError);
    return false;
}

} // namespace dv
