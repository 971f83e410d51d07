#include "common/ListSort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/LetterCase.h"
#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"

namespace dv {
namespace {

bool EndsWithCsv(const std::string& path) {
    return EndsWithNoCase(path, ".csv");
}

} // namespace

std::string GroupThousands(uint64_t v) {
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

int CompareMbText(std::string_view a, std::string_view b, bool caseSensitive) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned ca = NextCharCode(a, i, !caseSensitive);
        const unsigned cb = NextCharCode(b, j, !caseSensitive);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int CompareSortKeys(AppState& app, const int64_t* a, const int64_t* b) {
    const auto* column = app.ListSortColumn;
    if (!column) return 0;
    const auto n = static_cast<int64_t>(column->size());
    if (*a < 0 || *a >= n || *b < 0 || *b >= n) return 0;
    const std::string& x = (*column)[static_cast<size_t>(*a)];
    const std::string& y = (*column)[static_cast<size_t>(*b)];
    const bool cs = app.ListSortCaseSensitive != 0;
    return app.ListSortAscending ? CompareMbText(x, y, cs) : CompareMbText(y, x, cs);
}

int SortCompareCallback(void* context, const void* a, const void* b) {
    if (!context) return 0;
    return CompareSortKeys(*static_cast<AppState*>(context), static_cast<const int64_t*>(a),
                           static_cast<const int64_t*>(b));
}

std::vector<int64_t> SortIndexByKeys(AppState& app, const std::vector<std::string>& keys, int ascending,
                                     int caseSensitive) {
    std::vector<int64_t> index(keys.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int64_t>(i);
    app.ListSortIndex = index.data();
    app.ListSortColumn = &keys;
    app.ListSortAscending = ascending;
    app.ListSortCaseSensitive = caseSensitive;
    std::sort(index.begin(), index.end(),
              [&app](const int64_t& a, const int64_t& b) { return SortCompareCallback(&app, &a, &b) < 0; });
    app.ListSortColumn = nullptr;
    app.ListSortIndex = nullptr;
    return index;
}

int SortStringArray(AppState& app, std::vector<std::string>& array, size_t count, int ascending,
                    int caseSensitive) {
    if (array.empty()) return 0;
    if (count == 0 || count > array.size()) count = array.size();
    std::vector<std::string> copy(std::make_move_iterator(array.begin()),
                                  std::make_move_iterator(array.begin() + static_cast<ptrdiff_t>(count)));
    const auto order = SortIndexByKeys(app, copy, ascending, caseSensitive);
    for (size_t i = 0; i < count; ++i) array[i] = std::move(copy[static_cast<size_t>(order[i])]);
    return 1;
}

std::string FormatFileSizeKb(uint64_t bytes) {
    // Rounded up to whole kilobytes, as the list has always shown sizes.
    const uint64_t kb = (bytes + 1023) / 1024;
    return GroupThousands(kb) + " KB";
}

std::string FormatFileTime(std::time_t t, const char* format) {
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

bool FileListStatusColumns(const std::string& path, std::string& size, std::string& created,
                           std::string& modified, std::string& accessed) {
    size.clear();
    created.clear();
    modified.clear();
    accessed.clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    const auto st = fs::status(p, ec);
    if (ec || !fs::exists(st)) return false;
    const uint64_t bytes = fs::is_regular_file(st) ? fs::file_size(p, ec) : 0;
    if (ec) return false;
    size = FormatFileSizeKb(bytes);
    const auto mtime = fs::last_write_time(p, ec);
    if (ec) return false;
    const auto sys = std::chrono::file_clock::to_sys(mtime);
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    // The portable status has only the modification time; it stands in for all three.
    created = modified = accessed = FormatFileTime(t);
    return true;
}

std::string ListToCsvText(const std::vector<std::vector<std::string>>& rows, int columnCount,
                          const std::vector<std::string>& headers, CsvListStyle style) {
    const bool titled = style == CsvListStyle::Titled;
    std::string out;
    if (titled) {
        for (size_t i = 0; i < headers.size(); ++i) {
            if (i) out += ',';
            out += headers[i];
        }
        out += "\r\n";
    }
    for (const auto& row : rows) {
        for (int c = 0; c < columnCount; ++c) {
            if (c) out += ',';
            if (static_cast<size_t>(c) >= row.size()) continue;
            // ',' and ' ' are below the trail-byte range, so a byte test is exact.
            for (char ch : row[static_cast<size_t>(c)])
                if (ch != ',' && !(titled && c == 0 && ch == ' ')) out += ch;
        }
        out += "\r\n";
    }
    return out;
}

int SaveRowsToCsv(UiOwner owner, const std::string& path, const std::vector<std::vector<std::string>>& rows,
                  int columnCount, const std::vector<std::string>& headers, CsvListStyle style) {
    if (std::string reason;
        !WriteWholeFile(path, ListToCsvText(rows, columnCount, headers, style), &reason)) {
        ShowWriteFailure(owner, path, reason);
        return 0;
    }
    return 1;
}

std::vector<std::string> SplitCommas(std::string_view line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == ',') {
            out.emplace_back(line.substr(from, i - from));
            from = i + 1;
        }
    }
    out.emplace_back(line.substr(std::min(from, line.size())));
    return out;
}

int ReadCsvPreview(UiOwner owner, const std::string& path, bool csvOnly, int maxRows, size_t maxLine,
                   std::vector<std::vector<std::string>>& rows, int& fieldCount) {
    if (csvOnly && !EndsWithCsv(path)) {
        MessageBoxById(owner, path + "\n", 30354, mb::IconError);
        return 0;
    }
    // One pass: the first rows and the field count of every line.
    LineFileReader in;
    if (!in.Open(path)) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    in.LimitLineLength(maxLine);
    int count = 1;
    std::vector<std::vector<std::string>> read;
    for (std::string_view line; in.Next(line);) {
        count = std::max(count, CountDelimiters(line, ','));
        if (static_cast<int>(read.size()) < maxRows) read.push_back(SplitCommas(line));
    }
    if (!CheckReadToEnd(owner, path + "\n", in)) return 0;
    if (csvOnly && count < 2) {
        MessageBoxById(owner, path + "\n", 30316, mb::IconError);
        return 0;
    }
    rows = std::move(read);
    fieldCount = count;
    return 1;
}

} // namespace dv
