/*
 * Turns a folder into rows of finished display text, so that callers format no numbers or dates
 * themselves. FillFileList reads the entry names, asks for the status of each and then branches: a
 * subfolder is summed up by the recursive GetFolderStats, a regular file goes through
 * CountDataFile and the hasher. The type cell has to be set before the counting step, which
 * chooses its method by it. The padding comes last because it needs the longest text among the
 * finished rows. The path helpers serve moves up and down the tree, and FileListSettings carries
 * the folder over to the next session.
 */
#include "tools/FileList.h"

#include <algorithm>

#include "common/ListSort.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "platform/Ascii.h"
#include "platform/FileStatus.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "tools/FileHash.h"

namespace dv {

const SettingList<FileListSettings>& FileListSettings::Settings() {
    static const SettingList<FileListSettings> list{Text("Path", &FileListSettings::Path)};
    return list;
}

void FileListSettings::Load(Profile& profile) {
    Settings().Load(profile, "FileList", *this);
}

void FileListSettings::Save(Profile& profile) const {
    Settings().Save(profile, "FileList", *this);
}

namespace {

// Records (and the largest field count) of a regular text data file by its type.
void CountDataFile(const std::string& path, const std::string& type, FileListRow& row,
                   const std::function<void(const std::string&)>& counting, const std::string& name) {
    // Compared in lower case, so "CSV" and "csv" count alike. Any other type leaves both count
    // cells empty.
    const std::string t = AsciiLower(type);
    if (t == "txt") {
        // Here blank lines do not count, and the field count stays empty because plain text has no
        // separator.
        row.Cells[flcol::Records] = GroupThousands(static_cast<uint64_t>(CountNonEmptyLines(path)));
    } else if (t == "csv" || t == "tsv") {
        // The name goes out before the count starts, so that the caller can show it during a long
        // read.
        if (counting) counting(name);
        int64_t lines = 0;
        int fields = 0;
        CountLinesAndMaxFields(path, lines, fields, t == "csv" ? ',' : '\t');
        row.Cells[flcol::Records] = GroupThousands(static_cast<uint64_t>(lines));
        row.Cells[flcol::MaxFields] = GroupThousands(static_cast<uint64_t>(fields));
    }
}

} // namespace

std::string FormatKilobytes(uint64_t bytes) {
    // 0 and 2047 bytes both give "1 KB", 2048 bytes give "2 KB".
    return GroupThousands(std::max<uint64_t>(bytes / 1024, 1)) + " KB";
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    return JoinPath(folder, name);
}

std::string FolderNameOf(const std::string& folder) {
    const size_t sep = LastPathSeparator(folder);
    return sep == std::string::npos ? std::string() : folder.substr(sep + 1);
}

std::string ParentFolderOf(const std::string& folder) {
    const size_t sep = LastPathSeparator(folder);
    // A path that ends in its separator is taken for a root and has no parent: "/" gives "", while
    // "/data" gives "/" and "/data/in" gives "/data".
    if (sep == std::string::npos || sep + 1 == folder.size()) return {};
    // Above a top-level folder stands the root itself.
    return sep == 0 ? folder.substr(0, 1) : folder.substr(0, sep);
}

int GetFolderStats(const std::string& folder, uint64_t& folders, uint64_t& files, uint64_t& bytes) {
    std::vector<std::string> names;
    ListFolderEntries(folder, names);
    for (const auto& name : names) {
        const std::string path = JoinFolder(folder, name);
        const EntryStatus st = GetEntryStatus(path);
        if (!st.Exists()) continue;
        if (st.IsFolder()) {
            ++folders;
            // The same three references go down, so each level adds to one running total. The
            // outermost caller must set them to zero first.
            GetFolderStats(path, folders, files, bytes);
        } else {
            ++files;
            bytes += st.Size;
        }
    }
    return 1;
}

std::vector<FileListRow> FillFileList(const std::string& folder,
                                      const std::function<void(const std::string& name)>& counting) {
    std::vector<FileListRow> rows;
    FileHasher hasher; // upper-case digests
    std::vector<std::string> names;
    ListFolderEntries(folder, names);
    for (const auto& name : names) {
        const std::string path = JoinFolder(folder, name);
        const EntryStatus st = GetEntryStatus(path);
        if (!st.Exists()) continue; // gone since the folder was read
        FileListRow row;
        row.Folder = st.IsFolder();
        auto& c = row.Cells;
        c[flcol::Name] = name;
        if (row.Folder) {
            uint64_t folders = 0, files = 0, bytes = 0;
            GetFolderStats(path, folders, files, bytes);
            c[flcol::Folders] = GroupThousands(folders);
            c[flcol::Files] = GroupThousands(files);
            c[flcol::Size] = FormatKilobytes(bytes);
        } else {
            const size_t dot = name.find_last_of('.');
            // Only the text after the last dot: "a.tar.gz" gives "gz", ".profile" gives "profile",
            // and a name without a dot keeps an empty type.
            if (dot != std::string::npos) c[flcol::Type] = name.substr(dot + 1);
            c[flcol::Size] = FormatKilobytes(st.Size);
        }
        c[flcol::Created] = FormatFileTime(st.Created, "%Y/%m/%d %H:%M");
        c[flcol::Modified] = FormatFileTime(st.Modified, "%Y/%m/%d %H:%M");
        c[flcol::Attributes] = st.Attributes();
        // A FIFO, a device or a link is listed, never opened.
        if (st.IsRegular()) {
            CountDataFile(path, c[flcol::Type], row, counting, name);
            hasher.HashFile(path, c[flcol::Crc], c[flcol::Md5], c[flcol::Sha256]); // empty cells on failure
        }
        rows.push_back(std::move(row));
    }
    // Right-aligned columns get leading blanks up to their longest text, so that a text
    // sort orders them by value.
    for (int col = flcol::Folders; col <= flcol::Size; ++col) {
        size_t longest = 0;
        for (const auto& r : rows) longest = std::max(longest, r.Cells[static_cast<size_t>(col)].size());
        for (auto& r : rows) {
            std::string& cell = r.Cells[static_cast<size_t>(col)];
            // With "1,234 KB" as the longest text (8 characters), "12 KB" gets 3 blanks in front.
            // Empty cells become blanks of the same length and so sort before any digit.
            cell.insert(0, longest - cell.size(), ' ');
        }
    }
    return rows;
}

} // namespace dv
