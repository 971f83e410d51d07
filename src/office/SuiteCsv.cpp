#include "office/SuiteCsv.h"

#include <algorithm>
#include <cstring>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace dv {

SuiteCsvReader::~SuiteCsvReader() {
    if (file_) std::fclose(file_);
}

bool SuiteCsvReader::Open(const std::string& path, std::optional<TextCode> code) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "rb");
    pos_ = end_ = 0;
    valid_ = true;
    ended_ = false;
    decoder_.reset();
    if (code) decoder_ = std::make_unique<TextDecoder>(*code);
    if (buf_.empty()) buf_ = ByteBuffer(TextStream::BufferSize);
    return file_ != nullptr;
}

// The next bytes into data_; false at the end (or where a text stops decoding).
bool SuiteCsvReader::Fill() {
    pos_ = end_ = 0;
    if (!file_) return false;
    if (!decoder_) {
        end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
        data_ = buf_.data();
        return end_ > 0;
    }
    while (!ended_) {
        const size_t got = std::fread(buf_.data(), 1, buf_.size(), file_);
        decoded_.clear();
        const bool decoded =
            got > 0 ? decoder_->Feed(buf_.data(), got, decoded_) : decoder_->Finish(decoded_);
        ended_ = got == 0 || !decoded;
        if (!decoded) valid_ = false;
        if (decoded && !decoded_.empty()) {
            data_ = decoded_.data();
            end_ = decoded_.size();
            return true;
        }
    }
    return false;
}

int SuiteCsvReader::Peek() {
    if (pos_ == end_ && !Fill()) return EOF;
    return static_cast<unsigned char>(data_[pos_]);
}

int SuiteCsvReader::Get() {
    const int c = Peek();
    if (c != EOF) ++pos_;
    return c;
}

bool SuiteCsvReader::Next(std::vector<std::string>& fields, std::vector<char>* quotedFields) {
    fields.clear();
    if (quotedFields) quotedFields->clear();
    if (Peek() == EOF) return false;
    std::string field;
    bool quoted = false, fieldStart = true;
    // Runs of plain bytes are taken whole: inside quotes up to the next quote, outside up
    // to the next separator or line end.
    while (Peek() != EOF) {
        const char* p = data_ + pos_;
        const size_t n = end_ - pos_;
        if (quoted) {
            const char* q = static_cast<const char*>(std::memchr(p, '"', n));
            if (!q) {
                field.append(p, n);
                pos_ = end_;
                continue;
            }
            field.append(p, static_cast<size_t>(q - p));
            pos_ += static_cast<size_t>(q - p) + 1;
            if (Peek() == '"') {
                Get();
                field += '"';
            } else {
                quoted = false;
            }
            continue;
        }
        if (fieldStart && *p == '"') {
            ++pos_;
            quoted = true;
            fieldStart = false;
            if (quotedFields) quotedFields->push_back(1);
            continue;
        }
        size_t run = 0;
        while (run < n && p[run] != separator_ && p[run] != '\n' && p[run] != '\r') ++run;
        if (run > 0) {
            field.append(p, run);
            pos_ += run;
            fieldStart = false;
            continue;
        }
        const char c = *p;
        ++pos_;
        if (c == separator_) {
            if (quotedFields && quotedFields->size() == fields.size()) quotedFields->push_back(0);
            fields.push_back(std::move(field));
            field.clear();
            fieldStart = true;
            continue;
        }
        if (c == '\r' && Peek() == '\n') Get();
        break;
    }
    if (quotedFields && quotedFields->size() == fields.size()) quotedFields->push_back(0);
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

namespace {

// The fields up to the last non-empty one.
size_t UsedFields(const std::vector<std::string>& fields) {
    size_t n = fields.size();
    while (n > 0 && fields[n - 1].empty()) --n;
    return n;
}

// A cell's text with its line breaks as LF.
const std::string& WithLf(const std::string& cell, std::string& scratch) {
    if (cell.find('\r') == std::string::npos) return cell;
    scratch.clear();
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\r') {
            scratch += cell[i];
        } else if (i + 1 == cell.size() || cell[i + 1] != '\n') {
            scratch += '\n';
        }
    }
    return scratch;
}

// A cell's text for a message: up to its first line break and at most 20 characters.
std::string Shown(const std::string& cell) {
    constexpr size_t Most = 20;
    size_t at = 0, chars = 0;
    while (at < cell.size() && chars < Most && cell[at] != '\n' && cell[at] != '\r') {
        const size_t n = Utf8CharAt(std::string_view(cell).substr(at));
        at += n ? n : 1;
        ++chars;
    }
    return "「" + cell.substr(0, at) + (at < cell.size() ? "…" : "") + "」";
}

} // namespace

std::optional<std::string> TextSheetDifference(const std::string& sheet, const std::string& text,
                                               char separator, const std::string& ownName,
                                               std::optional<TextCode> code) {
    SuiteCsvReader theirs, ours(separator);
    if (!theirs.Open(sheet)) return std::nullopt; // the check of the sheets reports it
    if (!ours.Open(text, code)) return "確認したブックの写しがありません";
    std::vector<std::string> suiteRow, ownRow;
    std::vector<char> quoted;
    std::string a, b;
    int64_t row = 0, suiteLast = 0, ownLast = 0; // the last non-empty row of each
    bool suiteMore = true, ownMore = true;
    while (true) {
        suiteMore = suiteMore && theirs.Next(suiteRow, &quoted);
        ownMore = ownMore && ours.Next(ownRow);
        if (!suiteMore || !ownMore) break;
        ++row;
        const size_t suiteUsed = UsedFields(suiteRow), ownUsed = UsedFields(ownRow);
        if (suiteUsed > 0) suiteLast = row;
        if (ownUsed > 0) ownLast = row;
        for (size_t f = 0; f < std::min(suiteUsed, ownUsed); ++f) {
            // A value is the suite's to show, but none stands where the text has nothing.
            if (!quoted[f] && !suiteRow[f].empty() && !ownRow[f].empty()) continue;
            if (WithLf(ownRow[f], a) != WithLf(suiteRow[f], b))
                return std::to_string(row) + "行目の" + std::to_string(f + 1) + "項目めが違います（" +
                       ownName + "は" + Shown(ownRow[f]) + "、オフィススイートは" + Shown(suiteRow[f]) + "）";
        }
        if (suiteUsed != ownUsed)
            return std::to_string(row) + "行目の項目数が違います（" + ownName + "は" +
                   std::to_string(ownUsed) + "、オフィススイートは" + std::to_string(suiteUsed) + "）";
    }
    // The rows one side has beyond the other's must be empty (the suite writes no empty
    // rows after its last cell); the counts are those up to each side's last non-empty row.
    if (!suiteMore && !ownMore) return std::nullopt;
    SuiteCsvReader& longer = suiteMore ? theirs : ours;
    std::vector<std::string>& fields = suiteMore ? suiteRow : ownRow;
    int64_t& last = suiteMore ? suiteLast : ownLast;
    const int64_t before = last;
    for (int64_t at = row + 1;; ++at) {
        if (UsedFields(fields) > 0) last = at;
        if (!longer.Next(fields)) break;
    }
    if (last == before) return std::nullopt;
    return "行数が違います（" + ownName + "は" + std::to_string(ownLast) + "行、オフィススイートは" +
           std::to_string(suiteLast) + "行）";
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
