#include "office/commands/CsvPreview.h"

#include <algorithm>
#include <cstring>

#include "common/ListSort.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Ascii.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

namespace {
constexpr const char* kSection = "CsvPreview";
} // namespace

const SettingList<CsvPreviewSettings>& CsvPreviewSettings::Settings() {
    static const SettingList<CsvPreviewSettings> list{Text("Path", &CsvPreviewSettings::Path)};
    return list;
}

void CsvPreviewSettings::Load(Profile& profile) {
    Settings().Load(profile, kSection, *this);
}

void CsvPreviewSettings::Save(Profile& profile) const {
    Settings().Save(profile, kSection, *this);
}

bool IsCsvFileName(const std::string& name) {
    return EndsWithNoCase(name, ".csv");
}

bool CsvPreviewer::PreviewCsvFile(UiOwner owner, const std::string& path) {
    if (path == Previewed) return false;
    if (Busy) return true;
    // A regular file only, opened without waiting: a FIFO or a device is refused at once.
    NativeFile file;
    if (!file.Open(path, NativeFile::Mode::Read)) {
        ShowOpenFailure(owner, path, file.LastError());
        return false;
    }
    // The rows shown change only once the new ones were read.
    std::vector<std::vector<std::string>> rows;
    // Lines are cut from blocks. Two bytes beyond the window tell a longer line from one
    // that ends in CR LF there.
    const size_t window = static_cast<size_t>(CheckWindowChars);
    std::vector<char> block(1 << 16);
    size_t pos = 0, end = 0;
    int64_t offset = 0;
    bool atEnd = false;
    std::string line;
    while (static_cast<int>(rows.size()) < PreviewLines) {
        line.clear();
        bool ended = false, longer = false;
        while (!ended && !longer) {
            if (pos == end) {
                if (atEnd) break;
                const int64_t got = file.ReadAt(offset, block.data(), block.size());
                // A failed read is no end of the file: fewer lines are no preview of it.
                if (got < 0) {
                    ShowOpenFailure(owner, path, file.LastError());
                    return false;
                }
                end = static_cast<size_t>(got);
                offset += static_cast<int64_t>(end);
                pos = 0;
                if (end == 0) {
                    atEnd = true;
                    break;
                }
            }
            const char* from = block.data() + pos;
            const size_t span = std::min(end - pos, window + 2 - line.size());
            const void* lf = std::memchr(from, '\n', span);
            const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - from) : span;
            line.append(from, take);
            pos += take;
            if (lf) {
                ++pos;
                ended = true;
            } else if (line.size() == window + 2) {
                longer = true;
            }
        }
        if (!ended && !longer && line.empty()) break;
        if (!longer && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > window) line.resize(window);
        std::vector<std::string> fields = SplitCommas(line);
        if (fields.size() > static_cast<size_t>(PreviewColumns)) fields.resize(PreviewColumns);
        rows.push_back(std::move(fields));
        if (!ended) break;
    }
    Rows = std::move(rows);
    Previewed = path;
    return true;
}

} // namespace dv
