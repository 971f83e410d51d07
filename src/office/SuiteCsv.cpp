#include "office/SuiteCsv.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"

namespace dv {

SuiteCsvReader::~SuiteCsvReader() {
    if (file_) std::fclose(file_);
}

bool SuiteCsvReader::Open(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "rb");
    pos_ = end_ = 0;
    valid_ = true;
    if (buf_.empty()) buf_ = ByteBuffer(TextStream::BufferSize);
    return file_ != nullptr;
}

int SuiteCsvReader::Peek() {
    if (pos_ == end_) {
        if (!file_) return EOF;
        end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
        pos_ = 0;
        if (end_ == 0) return EOF;
    }
    return static_cast<unsigned char>(buf_[pos_]);
}

int SuiteCsvReader::Get() {
    const int c = Peek();
    if (c != EOF) ++pos_;
    return c;
}

bool SuiteCsvReader::Next(std::vector<std::string>& fields) {
    fields.clear();
    if (Peek() == EOF) return false;
    std::string field;
    bool quoted = false, fieldStart = true;
    while (true) {
        const int c = Get();
        if (c == EOF) break;
        if (quoted) {
            if (c == '"') {
                if (Peek() == '"') {
                    Get();
                    field += '"';
                } else {
                    quoted = false;
                }
            } else {
                field += static_cast<char>(c);
            }
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            fieldStart = true;
        } else if (c == '\n') {
            break;
        } else if (c == '\r') {
            if (Peek() == '\n') Get();
            break;
        } else {
            field += static_cast<char>(c);
            fieldStart = false;
        }
    }
    fields.push_back(std::move(field));
    if (quoted) valid_ = false;
    for (const auto& f : fields)
        if (f.find('\0') != std::string::npos || !IsValidUtf8(f)) valid_ = false;
    return true;
}

bool SuiteCsvSize(const std::string& path, int64_t& records, int& columns) {
    records = 0;
    columns = 0;
    SuiteCsvReader reader;
    if (!reader.Open(path)) return false;
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
        ++records;
        columns = std::max(columns, static_cast<int>(fields.size()));
    }
    return reader.Valid();
}

std::string DataCellText(const std::string& utf8, char delimiter) {
    std::string text = Utf8ToCp932(utf8);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    if (text.find(delimiter) != std::string::npos) RemoveAtCharStarts(text, std::string_view(&delimiter, 1));
    return text;
}

bool IsEmptySheet(const std::string& csv, const SheetRange& range) {
    int64_t usedRows = 0;
    int usedCols = 0;
    if (!SuiteCsvSize(csv, usedRows, usedCols)) return true;
    return (usedRows <= 1 && usedCols <= 1) || range.ColFrom > usedCols;
}

bool ReadSheetLines(const std::string& csv, const SheetRange& range,
                    const std::function<void(const std::string&)>& sink) {
    int64_t usedRows = 0;
    int usedCols = 0;
    if (!SuiteCsvSize(csv, usedRows, usedCols)) return false;
    if ((usedRows <= 1 && usedCols <= 1) || range.ColFrom > usedCols) return false;
    SuiteCsvReader reader;
    if (!reader.Open(csv)) return false;
    const int64_t lastRow = std::min<int64_t>(range.RowTo, usedRows);
    const int lastCol = std::min(range.ColTo, usedCols);
    const int step =
        InitProgress(static_cast<int>(std::clamp<int64_t>(lastRow - range.RowFrom + 1, 1, 1 << 30)));
    Ui& ui = App().GetUi();
    std::vector<std::string> fields;
    std::string line;
    int written = 0;
    for (int64_t r = 1; r <= lastRow && reader.Next(fields); ++r) {
        if (r < range.RowFrom) continue;
        line.clear();
        bool blank = true;
        for (int c = range.ColFrom; c <= lastCol; ++c) {
            if (c > range.ColFrom) line += range.Delimiter;
            if (c - 1 < static_cast<int>(fields.size())) {
                const std::string text = DataCellText(fields[c - 1], range.Delimiter);
                if (!text.empty()) blank = false;
                line += text;
            }
        }
        if (blank && range.StopAtBlankRow) break;
        sink(line);
        ++written;
        if (written % step == 0) ui.SetProgressPos(written / step);
    }
    ui.SetProgressPos(0);
    return true;
}

} // namespace dv
