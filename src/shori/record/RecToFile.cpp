/*
 * Writes groups of consecutive records to individual files, or single records as XML documents,
 * and makes an XML sample. RunRecordsToFiles confirms the count, settles the folder, takes element
 * names from the first record and then reads forward once; for each group it makes a name,
 * resolves clashes and calls WriteTextFile or WriteXmlFile. The main loop, DropRecords and
 * WriteTextFile all take records from the same stream, and each such read must be matched by
 * Advance so that read_ stays equal to the records consumed.
 */
#include "shori/record/RecToFile.h"

#include <algorithm>
#include <cstdio>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/Markup.h"
#include "platform/NewFileModeOnce.h"
#include "platform/Profile.h"
#include "shori/common/KeySort.h"

namespace dv {

// The SavedIn tags tie a setting to the group SaveGroup writes. JoinGroup + 1 is in use without an
// enumerator of its own, so a further group has to be numbered beyond it.
const SettingList<RecToFileParams>& RecToFileParams::Settings() {
    using O = RecToFileParams;
    // clang-format off
    static const SettingList<O> list{
        Int("FirstRec", &O::FirstRec, 1, 10).OrElse(1).SavedIn(PlaceGroup),
        Int("RecCnt", &O::RecCnt, 1, 9999).OrElse(1).SavedIn(PlaceGroup),
        Int("Folder", &O::Folder, 1, 2).OrElse(1).SavedIn(PlaceGroup),
        Text("FolderPath", &O::FolderPath).SavedIn(FrontGroup),
        Int("FileName", &O::FileName, 1, 2).OrElse(1).SavedIn(FrontGroup),
        Int("NameMae", &O::NameMae, 1, 2).OrElse(1).SavedIn(FrontGroup),
        Text("MojiMae", &O::MojiMae).SavedIn(BackGroup),
        Int("NameAto", &O::NameAto, 1, 2).OrElse(1).SavedIn(BackGroup),
        Text("MojiAto", &O::MojiAto).SavedIn(BackTextGroup),
        Text("Conect1", &O::Conect1).SavedIn(JoinGroup),
        Text("Conect2", &O::Conect2).SavedIn(JoinGroup + 1),
        Int("Ext", &O::Ext, 1, 4).OrElse(1),
        Int("RecTail", &O::RecTail, 1, 3).OrElse(1),
        Int("SameName", &O::SameName, 1, 3).OrElse(1),
    };
    // clang-format on
    return list;
}

void RecToFileParams::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void RecToFileParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void RecToFileParams::SaveGroup(Profile& profile, int group) const {
    Settings().SaveGroup(profile, Section, *this, group);
}

// Ext 1 and values outside 2 to 4 give an empty string, so the result can be appended without a
// null test.
const char* RecToFileParams::ExtensionText() const {
    switch (Ext) {
    case 2:
        return ".csv";
    case 3:
        return ".txt";
    case 4:
        return ".xml";
    default:
        return "";
    }
}

namespace {

// Converted once and returned by reference, so XmlDocumentText can bind to it without a copy.
const std::string& ItemName() {
    static const std::string name = Sjis(u8"項目");
    return name;
}

// The fields of a record as views, at most `limit`.
std::vector<std::string_view> SplitViews(std::string_view line, char delimiter, int limit) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Text beyond the last permitted field is dropped, not joined to it: "a,b,c" with limit 2
    // gives "a" and "b". An empty line still gives one empty field. The views point into `line`,
    // which must outlive them.
    while (static_cast<int>(fields.size()) < limit) {
        const size_t d = FindDelimiterByte(line, delimiter, start);
        if (d == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, d - start));
        start = d + 1;
    }
    return fields;
}

// The question about a file that cannot be made: `which` names it (and the system's
// reason when known), then 30007 and whether to go on without it.
bool AskGoOnPast(UiOwner owner, const std::string& which, const std::string& reason = {}) {
    return AskGoOnWithoutOutput(owner, which, reason, 30007);
}

} // namespace

// Full-width letters and digits become ASCII, other double-byte characters outside the dropped
// ranges are copied as pairs, and ASCII other than letters and digits is left out. "1st" becomes
// "A1st", because an XML name cannot start with a digit.
std::string MakeXmlElementName(std::string_view text) {
    std::string out;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(b)) {
            if (i + 1 >= n) break; // a lone lead byte at the end names nothing
            const unsigned code = (b << 8) | static_cast<unsigned char>(text[i + 1]);
            if ((code >= 0x8140 && code <= 0x8240) || (code >= 0x8740 && code <= 0x8840)) {
                // full-width blank and symbols, row-13 specials: dropped
            } else if (code >= 0x8260 && code <= 0x8279) {
                out += static_cast<char>('A' + (code - 0x8260));
            } else if (code >= 0x8281 && code <= 0x829A) {
                out += static_cast<char>('a' + (code - 0x8281));
            } else if (code >= 0x824F && code <= 0x8258) {
                if (i == 0) out += 'A';
                out += static_cast<char>('0' + (code - 0x824F));
            } else {
                out.append(text.substr(i, 2));
            }
            // Both bytes are passed together, because a trail byte can have the value of an ASCII
            // letter and would otherwise be tested as a character of its own.
            i += 2;
            continue;
        }
        // A leading "." or "-" is replaced by "A", not kept behind it: "-x" becomes "Ax". In later
        // positions both are dropped.
        if (i == 0 && (b == '.' || b == '-')) {
            out += 'A';
        } else if (b >= '0' && b <= '9') {
            if (i == 0) out += 'A';
            out += static_cast<char>(b);
        } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == 0x80 || b == 0xA0 || b == 0xFF) {
            out += static_cast<char>(b);
        }
        ++i;
    }
    if (out.size() >= 3) {
        // XML reserves names that begin with "xml" in any letter case, so "XmlData" becomes
        // "AXmlData".
        if (StartsWithNoCase(out, "xml")) out.insert(0, 1, 'A');
    }
    // A text whose characters were all dropped still needs a name, or the tags would be empty.
    return out.empty() ? ItemName() : out;
}

std::string XmlDocumentText(const std::vector<std::string>& names,
                            const std::vector<std::string_view>& values) {
    std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Root>\r\n";
    // The values decide how many elements there are. Two names with three values give a third
    // element under the fallback name, while names without a value produce nothing.
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& name = i < names.size() ? names[i] : ItemName();
        text += "\t<" + name + ">";
        AppendMarkup(text, values[i], MarkupText::Content);
        text += "</" + name + ">\r\n";
    }
    text += "</Root>\r\n";
    return text;
}

// The store, the application state and the parameters are held by reference and must outlive this
// object; only the name callback is owned.
CRecToFileRun::CRecToFileRun(WorkStore& store, UiOwner owner, AppState& app, const RecToFileParams& params,
                             AskFileName askName)
    : store_(store), owner_(owner), app_(app), p_(params), askName_(std::move(askName)) {
    delimiter_ = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
}

std::string CRecToFileRun::MakeOutputName(std::string_view record, int fileCount, int filesWritten) const {
    std::string base;
    if (p_.FileName == 1) {
        // The serial is padded to the digits of the file count so that names sort in number order:
        // with 120 files and 4 counted so far it is "005". A number wider than that is printed in
        // full, not cut.
        const int width = static_cast<int>(std::to_string(std::max(fileCount, 1)).size());
        char serial[32];
        std::snprintf(serial, sizeof serial, "%0*d", width, filesWritten + 1);
        base = (p_.NameMae == 2 ? std::string(serial) : p_.MojiMae) +
               (p_.NameAto == 2 ? std::string(serial) : p_.MojiAto);
    } else {
        const std::vector<std::string_view> fields = SplitViews(record, delimiter_, MaxFields);
        // An unused slot (-1) or a field the record lacks gives an empty text, but the joining
        // texts are still placed. Slots 0, -1 and -1 with Conect1 "_" turn "abc" into "abc_"
        // before cleaning.
        auto field = [&](int f) {
            return f >= 0 && f < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(f)]
                                                                 : std::string_view();
        };
        base.append(field(p_.NameField1)).append(p_.Conect1);
        base.append(field(p_.NameField2)).append(p_.Conect2);
        base.append(field(p_.NameField3));
    }
    return DataFileName(base) + p_.ExtensionText();
}

bool CRecToFileRun::DropRecords(int n) {
    std::string_view line;
    int64_t length = 0;
    for (int i = 0; i < n; ++i) {
        if (read_ >= store_.RecordCount || !store_.WorkingFile->ReadLineView(line, length)) return false;
        Advance();
    }
    return true;
}

void CRecToFileRun::Advance() {
    // The bar moves one position per step_ records: with a step of 50 it is set to 1 at record 50
    // and to 2 at record 100.
    if (++read_ % step_ == 0) app_.GetUi().SetProgressPos(read_ / step_);
}

int CRecToFileRun::ResolveSameName(std::string& name, const std::string& folder) {
    if (p_.SameName == 3) { // skipped; at the end of the data the run then ends by itself
        // The group's first record was read by the main loop, so RecCnt - 1 remain: with groups of
        // 10, 9 are dropped here.
        DropRecords(p_.RecCnt - 1);
        return 2;
    }
    if (p_.SameName == 2) return 1;
    if (MessageBoxById(owner_, "", 30534, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 9;
    std::string entered = name;
    // The separator takes the byte that "below maxLength" leaves free: a 60-byte folder gives a
    // limit of 200, so a name of 199 bytes makes a path of exactly 260.
    if (!askName_ || !askName_(entered, MaxOutputPathBytes - static_cast<int>(folder.size()))) return 9;
    name = entered;
    // The caller repeats its checks with the new name, which may be too long or already taken as
    // well.
    return -1;
}

// The tail follows the last record of a file too: with RecTail 3 and a comma, records a and b come
// out as "a,b,".
void CRecToFileRun::WriteRecordTail(std::string& out, std::string_view record) const {
    out.append(record);
    if (p_.RecTail == 1)
        out += "\r\n";
    else if (p_.RecTail == 3)
        out += delimiter_;
}

// Gets the group's first record from the caller and reads the rest itself. After 1 or 2 the stream
// has passed the whole group, so the main loop's next read begins the next one.
int CRecToFileRun::WriteTextFile(const std::string& path, std::string_view record, bool replace) {
    // Written beside the target and put in place when complete: a failed write leaves
    // no partial file and an overwritten file as it was.
    AtomicOutputFile out;
    if (!out.Create(path)) {
        if (!AskGoOnPast(owner_, path, out.LastError())) return 0;
        DropRecords(p_.RecCnt - 1);
        return 2;
    }
    out.SetSyncOnlyWhenReplacing(true);
    std::string& buffer = text_;
    buffer.clear();
    WriteRecordTail(buffer, record);
    std::string_view line;
    int64_t length = 0;
    // Starts at 1 because the first record is already in the buffer. The last group may be short:
    // 25 records in groups of 10 from record 1 leave 5 for the third file.
    for (int i = 1;
         i < p_.RecCnt && read_ < store_.RecordCount && store_.WorkingFile->ReadLineView(line, length); ++i) {
        Advance();
        WriteRecordTail(buffer, line);
        // Writing out in portions keeps memory bounded however many records a group has.
        if (buffer.size() >= TextStream::BufferSize) {
            out.Write(buffer);
            buffer.clear();
        }
    }
    // A group the data ended inside is no group of the data: nothing of it is placed.
    if (store_.WorkingFile->Failed()) return 0;
    out.Write(buffer);
    buffer.clear();
    // A name that cannot be taken (a folder of that name) or a disk that ran full: asked
    // as a file that cannot be created; the group's records are read already.
    if (!out.Commit(replace)) return AskGoOnAfterCommit(owner_, out, 30007) ? 2 : 0;
    return 1;
}

// Reads nothing from the stream, so a skip has no records to drop. For the groups to match the
// file count, RecCnt has to be 1 with this format.
int CRecToFileRun::WriteXmlFile(const std::vector<std::string>& names, const std::string& path,
                                std::string_view record) {
    const std::vector<std::string_view> values =
        SplitViews(record, delimiter_, std::max(store_.FieldCount, 1));
    // A file that cannot be made is asked about as a text file is.
    AtomicOutputFile out;
    if (!out.Create(path)) return AskGoOnPast(owner_, path, out.LastError()) ? 2 : 0;
    // The commit is tried only after a successful write. It may replace an existing file, because
    // the caller has settled a name clash before this point.
    if (out.Write(XmlDocumentText(names, values)) && out.Commit(true)) return 1;
    return AskGoOnAfterCommit(owner_, out, 30007) ? 2 : 0;
}

bool CRecToFileRun::ReadFirstRecordFields(std::vector<std::string>& names) {
    std::string first;
    // Moves the shared stream past record 1, so the run has to seek back to 0 before its own loop.
    if (!store_.WorkingFile->Seek(0) || !store_.WorkingFile->ReadLine(first) || store_.RecordCount == 0) {
        store_.ShowDataReadFailure(owner_);
        return false;
    }
    names.clear();
    for (std::string_view f : SplitViews(first, delimiter_, std::max(store_.FieldCount, 1)))
        names.push_back(MakeXmlElementName(f));
    return true;
}

int CRecToFileRun::RunRecordsToFiles(std::string& folder, FilesWritten* written) {
    // Counts a short last group as a file: 25 records from record 2 in groups of 10 give 23 / 10 +
    // 1 = 3, beginning at records 2, 12 and 22.
    const int fileCount = std::max((store_.RecordCount - p_.FirstRec) / p_.RecCnt + 1, 0);
    if (MessageBoxById(owner_, "作成される個別ファイル " + FormatGroupedNumber(fileCount) + "個\n", 30037,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    // The desktop folder is made only after Yes, so a declined run leaves no empty folder behind.
    if (p_.Folder == 1) {
        folder = CreateDesktopNewFolder();
        if (folder.empty()) {
            MessageBoxById(owner_, "", 30102, mb::IconError);
            return 0;
        }
    }
    std::vector<std::string> names;
    if (!ReadFirstRecordFields(names)) return 0;
    const NewFileModeOnce mode;
    // The folder is synced once when the run ends, not once a file.
    FolderSyncBatch syncs;
    // A file's text is written out at the buffer's size; the record that passes it fits too.
    text_.reserve(TextStream::BufferSize + (size_t(64) << 10));
    Ui& ui = app_.GetUi();
    step_ = InitProgress(store_.RecordCount);
    read_ = 0;
    TextStream& in = *store_.WorkingFile;
    if (!in.Seek(0)) return 0;
    int filesWritten = 0;
    int made = 0;   // files actually written
    int groups = 0; // groups begun
    bool endedEarly = false;
    std::string_view view;
    int64_t length = 0;
    std::string record;
    while (read_ < store_.RecordCount && in.ReadLineView(view, length)) {
        Advance();
        // read_ already counts this record and is therefore its 1-based number: with FirstRec 3,
        // records 1 and 2 are passed over and record 3 begins the first group.
        if (read_ < p_.FirstRec) continue;
        record.assign(view); // the stream's buffer moves on while the group is written
        ++groups;
        std::string name = MakeOutputName(record, fileCount, filesWritten);
        bool stop = false, skip = false, exists = false;
        auto SkipGroup = [&](bool& skipped) {
            DropRecords(p_.RecCnt - 1);
            skipped = true;
        };
        // Repeats only when the user supplied another name, which then goes through the same
        // tests: names a file, fits the length limit, is not taken. The other outcomes leave the
        // loop with stop or skip set, or with a usable path.
        for (;;) {
            const std::string path = folder + PathSeparator() + name;
            if (NamesNoFile(name)) {
                // A name of nothing, "." or ".." (cleaned record texts) is a file that
                // cannot be created: asked like one, an empty name by its group's record.
                const std::string which = name.empty() ? path + "\n" + FormatGroupedNumber(read_) +
                                                             "レコード目からのファイル名が空です"
                                                       : path;
                if (!AskGoOnPast(owner_, which))
                    stop = true;
                else
                    SkipGroup(skip);
                break;
            }
            if (path.size() > static_cast<size_t>(MaxOutputPathBytes)) {
                if (MessageBoxById(owner_, path + "\n", 30533, mb::YesNo | mb::IconQuestion) != mb::IdYes)
                    stop = true;
                else
                    SkipGroup(skip);
                break;
            }
            // The last result is passed to WriteTextFile as its replace flag. It is still true
            // there only when overwriting was chosen.
            exists = GetPathStatus(path).Exists;
            if (!exists) break;
            const int resolved = ResolveSameName(name, folder);
            if (resolved == -1) continue;
            if (resolved == 9) stop = true;
            if (resolved == 2) skip = true;
            break;
        }
        if (stop) {
            endedEarly = true;
            break;
        }
        // Whoever set skip has also dropped the group's remaining records, so the next read is the
        // first record of the next group.
        if (skip) continue;
        const std::string path = folder + PathSeparator() + name;
        // Raised before the write, so a file that could not be made still uses up its serial. A
        // group skipped above does not.
        ++filesWritten;
        const int written =
            p_.Ext == 4 ? WriteXmlFile(names, path, record) : WriteTextFile(path, record, exists);
        if (written == 1) ++made;
        if (written == 0) {
            endedEarly = true;
            break;
        }
    }
    ui.SetProgressPos(0);
    // Swapping with an empty string gives the buffer's memory back, which clear() need not do.
    std::string().swap(text_);
    // Set before the failure checks, so the counts are filled in for runs that return 0 below too.
    // Stopping in the second of 3 groups after one file gives 1 written and 2 without a file.
    if (written) *written = {made, std::max(fileCount, groups) - made};
    if (in.Failed()) {
        // The data ended short: the files of the whole groups before stay, the run failed.
        store_.ShowDataReadFailure(owner_);
        SyncOutputFolders(owner_, syncs);
        return 0;
    }
    if (made == 0) { // nothing was saved
        // A user who chose to stop needs no further message that nothing was saved.
        if (!endedEarly) MessageBoxById(owner_, "", 30118, mb::IconError);
        return 0;
    }
    return SyncOutputFolders(owner_, syncs) ? 1 : 0;
}

// Uses the same splitting, element names and document text as a real run, so the sample matches
// what record 2 would produce. It needs at least two records.
RunTempFile WriteXmlSample(WorkStore& store, UiOwner owner, AppState& app) {
    if (GetWorkFolder(owner, "").empty()) return {};
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    std::string first, second;
    if (!store.ReadRecord(0, first) || !store.ReadRecord(1, second)) {
        store.ShowDataReadFailure(owner);
        return {};
    }
    std::vector<std::string> names;
    for (std::string_view f : SplitViews(first, delimiter, std::max(store.FieldCount, 1)))
        names.push_back(MakeXmlElementName(f));
    const std::vector<std::string_view> values = SplitViews(second, delimiter, std::max(store.FieldCount, 1));
    RunTempFile sample(MakeTempFileName());
    // Leaving here destroys `sample`, so a temporary file that was made but not completely written
    // does not stay behind.
    if (!sample.Made() || !WriteWorkFile(sample.Path(), XmlDocumentText(names, values))) return {};
    return sample;
}

} // namespace dv
