#include "tools/CharFile.h"

#include <algorithm>

#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/StringTable.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/FileStatus.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

namespace {

const char* const Section = "CharFile";

bool AskContinue(UiOwner owner) {
    return MessageBoxById(owner, "", 30037, mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

// The user-defined characters of the bytes before `end` (file offsets) become full-width
// blanks, in the copy of a line that starts at `offset`. The input is never changed.
std::string_view ReplaceGaiji(std::string_view line, int64_t offset, int64_t end, std::string& copy) {
    if (offset >= end) return line;
    copy.assign(line);
    const size_t limit =
        static_cast<size_t>(std::min<int64_t>(end - offset, static_cast<int64_t>(copy.size())));
    BlankUserDefined(copy.data(), copy.size(), limit);
    return copy;
}

// Header or footer lines: the text cut at CR LF, LF or CR; a final line break starts no
// further line.
std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// One file's rewrite into `out`; the count of this file.
class FileRewriter {
public:
    FileRewriter(const CharFileSettings& s, ToolOutput& out, int64_t gaijiEnd)
        : s_(s), out_(out), end_(gaijiEnd) {}

    // False when the file could not be read.
    bool Run(const std::string& path, int64_t& count) {
        OtherFileReader in;
        if (!in.Open(path)) return false;
        if (s_.Mode == 2)
            for (std::string_view l : TextLines(s_.Header)) out_.WriteLine(l);
        std::string_view raw;
        int64_t lineNo = 0;
        for (int64_t offset = in.Offset(); in.Next(raw); offset = in.Offset(), ++lineNo) {
            const std::string_view line = ReplaceGaiji(raw, offset, end_, copy_);
            switch (s_.Mode) {
            case 0:
                ReplaceLine(line, count);
                break;
            case 1:
                EncloseLine(line, lineNo, count);
                break;
            case 2:
                out_.WriteLine(line);
                break;
            default:
                JoinLine(line, count);
                break;
            }
        }
        if (in.Failed()) return false;
        if (s_.Mode == 1 && open_ && !WriteUnclosed(path)) return false;
        if (s_.Mode == 2)
            for (std::string_view l : TextLines(s_.Footer)) out_.WriteLine(l);
        if (s_.Mode == 3 && !joined_.empty()) out_.WriteLine(joined_);
        return true;
    }

private:
    void ReplaceLine(std::string_view line, int64_t& count) {
        size_t p = FindAtCharStart(line, s_.SearchTerm);
        if (p == std::string_view::npos) {
            out_.WriteLine(line);
            return;
        }
        size_t from = 0;
        do {
            out_.Write(line.substr(from, p - from));
            out_.Write(s_.Replacement);
            from = p + s_.SearchTerm.size();
            ++count;
            p = FindAtCharStart(line, s_.SearchTerm, from);
        } while (p != std::string_view::npos);
        out_.WriteLine(line.substr(from));
    }

    void EncloseLine(std::string_view line, int64_t lineNo, int64_t& count) {
        const bool del = s_.DeleteEnclosing != 0;
        size_t q;
        if (!open_) {
            const size_t p = FindAtCharStart(line, s_.LeftString);
            if (p == std::string_view::npos) {
                out_.WriteLine(line);
                return;
            }
            pending_.assign(line.substr(0, del ? p : p + s_.LeftString.size()));
            open_ = true;
            openLine_ = lineNo;
            q = FindAtCharStart(line, s_.RightString, p + s_.LeftString.size());
        } else {
            q = FindAtCharStart(line, s_.RightString);
        }
        if (q == std::string_view::npos) return; // the enclosure goes on
        out_.Write(pending_);
        out_.Write(s_.EnclosedReplacement);
        out_.WriteLine(line.substr(del ? q + s_.RightString.size() : q));
        open_ = false;
        ++count;
    }

    // An enclosure still open at the end: the lines from the one it opened on are
    // written as they stand.
    bool WriteUnclosed(const std::string& path) {
        OtherFileReader again;
        if (!again.Open(path)) return false;
        std::string_view raw;
        for (int64_t n = 0, offset = again.Offset(); again.Next(raw); offset = again.Offset(), ++n)
            if (n >= openLine_) out_.WriteLine(ReplaceGaiji(raw, offset, end_, copy_));
        return !again.Failed();
    }

    void JoinLine(std::string_view line, int64_t& count) {
        joined_.append(line);
        // The last two bytes, judged as bytes: "。" is 0x81 0x42.
        if (line.size() >= 2 && static_cast<unsigned char>(line[line.size() - 2]) == 0x81 &&
            line.back() == 0x42) {
            out_.WriteLine(joined_);
            joined_.clear();
        } else {
            ++count;
        }
    }

    const CharFileSettings& s_;
    ToolOutput& out_;
    int64_t end_;
    std::string copy_, pending_, joined_;
    bool open_ = false;
    int64_t openLine_ = 0;
};

// The text check of the file (and the user-defined-character question). 1 accepted,
// 0 refused; gaijiEnd: the end of the bytes whose user-defined characters become blanks.
int CheckText(WorkStore& store, UiOwner owner, const std::string& path, int64_t& gaijiEnd) {
    std::string error;
    auto stream = TextStream::Open(path, TextStream::Mode::Read, &error);
    if (!stream) {
        ShowOpenFailure(owner, path, error);
        return 0;
    }
    int hasTab = 0;
    std::string delimiter;
    if (!store.CheckTextAndDelimiter(owner, *stream, path, 1, 0, hasTab, delimiter)) return 0;
    gaijiEnd = store.GaijiReplaceEnd();
    return 1;
}

constexpr int kModeGroup = 1; // saved before the mode's texts are checked

} // namespace

const SettingList<CharFileSettings>& CharFileSettings::Settings() {
    using O = CharFileSettings;
    auto inMode = [](int mode) { return [mode](const O& o) { return o.Mode == mode; }; };
    // clang-format off
    static const SettingList<O> list{
        Int("Shori", &O::Mode, 0, 3).SavedIn(kModeGroup),
        // each mode saves its own texts
        Text("Goku1", &O::SearchTerm).Cp932().SavedWhen(inMode(0)),
        Text("Goku2", &O::Replacement).Cp932().SavedWhen(inMode(0)),
        Text("Box1", &O::LeftString).Cp932().SavedWhen(inMode(1)),
        Text("AtoGoku", &O::EnclosedReplacement).Cp932().SavedWhen(inMode(1)),
        Text("Box2", &O::RightString).Cp932().SavedWhen(inMode(1)),
        Flag("TargetOwn", &O::DeleteEnclosing).SavedWhen(inMode(1)),
        Text("Header", &O::Header).Cp932().SavedWhen(inMode(2)),
        Text("Footer", &O::Footer).Cp932().SavedWhen(inMode(2)),
    };
    // clang-format on
    return list;
}

void CharFileSettings::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void CharFileSettings::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void CharFileSettings::SaveMode(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kModeGroup);
}

int FileHasTarget(UiOwner owner, const CharFileSettings& s, const std::string& path) {
    OtherFileReader in;
    if (!in.Open(path)) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    bool left = false, right = false;
    std::string_view line;
    while (in.Next(line)) {
        if (s.Mode == 0) {
            if (FindAtCharStart(line, s.SearchTerm) != std::string_view::npos) return 1;
            continue;
        }
        left = left || FindAtCharStart(line, s.LeftString) != std::string_view::npos;
        right = right || FindAtCharStart(line, s.RightString) != std::string_view::npos;
        if (left && right) return 1;
    }
    // A file that failed while read may hold the target further on.
    if (in.Failed()) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    return -1;
}

int64_t ProcessFilesInList(WorkStore& store, UiOwner owner, const CharFileSettings& s,
                           const std::vector<std::string>& paths, CharFileRun* run) {
    ToolProgress progress(static_cast<int>(paths.size()));
    CharFileRun done;
    // A stop leaves the file at hand and those after it as they are.
    auto stop = [&](size_t i) {
        done.PassedOver += static_cast<int>(paths.size() - i);
        if (run) *run = done;
        return int64_t{-1};
    };
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // A link is rewritten where it points, so the link itself stays a link. The
        // times are taken before the file is read.
        const std::string target = ResolvePath(path);
        FileTimes times;
        const bool hasTimes = ReadFileTimes(target, times);
        if (s.Mode <= 1) {
            const int has = FileHasTarget(owner, s, path);
            if (has < 0) {
                ++done.Done;
                continue;
            }
            if (has == 0) {
                if (!AskContinue(owner)) return stop(i);
                ++done.PassedOver;
                continue;
            }
        } else if (NativeFile probe; !probe.Open(path, NativeFile::Mode::Read)) {
            // A missing file, a folder or a FIFO, refused by the reader's own open.
            ShowOpenFailure(owner, path, probe.LastError());
            return stop(i);
        }
        int64_t gaijiEnd = 0;
        if (!CheckText(store, owner, path, gaijiEnd)) {
            if (!AskContinue(owner)) return stop(i);
            ++done.PassedOver;
            continue;
        }
        ToolOutput out;
        out.SetKeepIdentity(true, AskAboutLinks(owner, path)); // same owner, same file for every hard link
        int64_t fileCount = 0;
        bool written = out.Create(target) && FileRewriter(s, out, gaijiEnd).Run(path, fileCount);
        written = written && out.Commit(true);
        // The user chose to leave this file as it is (its names whole): the next one.
        if (!written && out.Declined()) {
            ++done.PassedOver;
            continue;
        }
        if (!written) {
            // The file stays as it was; the temporary file goes with `out`.
            if (!out.Told()) ShowWriteFailure(owner, path, out.LastError());
            if (!AskContinue(owner)) return stop(i);
            ++done.PassedOver;
            continue;
        }
        if (hasTimes) WriteFileTimes(target, times);
        done.Count += fileCount;
        ++done.Done;
        progress.ui.SetProgressPos(static_cast<int>(i + 1));
    }
    if (run) *run = done;
    return done.Count;
}

void ShowCharFileEnd(UiOwner owner, int mode, const CharFileRun& run) {
    const std::string count = InsertThousandsSeparators(std::to_string(run.Count));
    if (run.PassedOver > 0)
        MessageBoxById(owner,
                       (mode == 2 ? "" : count + LoadStringById(30066) + "\n") +
                           FileCountsLine("処理した", run.Done, "処理しなかった", run.PassedOver),
                       30120, mb::Ok | mb::IconWarning);
    else if (mode == 2)
        MessageBoxById(owner, "", 30057, mb::Ok | mb::IconInformation);
    else if (run.Count > 0)
        MessageBoxById(owner, count, 30066, mb::Ok | mb::IconInformation);
    else
        MessageBoxById(owner, "", 30067, mb::Ok | mb::IconInformation);
}

} // namespace dv
