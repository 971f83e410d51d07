#include "office/suite/SuiteCsv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisPos.h"
#include "platform/BlockQueue.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace dv {

SuiteCsvReader::~SuiteCsvReader() {
    if (file_) std::fclose(file_);
}

bool SuiteCsvReader::Open(const std::string& path, std::optional<TextCode> code) {
    if (file_) std::fclose(file_);
    pos_ = end_ = 0;
    valid_ = true;
    error_.clear();
    errno = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) Fail(errno);
    ended_ = false;
    decoder_.reset();
    if (code) decoder_ = std::make_unique<TextDecoder>(*code);
    if (buf_.empty()) buf_ = ByteBuffer(TextStream::BufferSize);
    return file_ != nullptr;
}

void SuiteCsvReader::Fail(int error) {
    if (error_.empty()) error_ = std::generic_category().message(error != 0 ? error : EIO);
}

// The next block of the file into buf_; 0 at its end and at a read that failed (Fail).
// A short read is the end only where the stream says so; else the read failed, and what
// it gave of the block is not taken.
size_t SuiteCsvReader::ReadBlock() {
    if (Failed() || std::feof(file_)) return 0;
    errno = 0;
    const size_t got = std::fread(buf_.data(), 1, buf_.size(), file_);
    const int error = errno;
    if (got < buf_.size() && (std::ferror(file_) || !std::feof(file_))) {
        Fail(error);
        return 0;
    }
    return got;
}

// The next bytes into data_; false at the end, at a read that failed, or where a text
// stops decoding.
bool SuiteCsvReader::Fill() {
    pos_ = end_ = 0;
    if (!file_) return false;
    if (!decoder_) {
        end_ = ReadBlock();
        data_ = buf_.data();
        return end_ > 0;
    }
    while (!ended_) {
        const size_t got = ReadBlock();
        if (Failed()) return false;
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
    if (quotedFields) quotedFields->clear();
    if (Peek() == EOF) {
        fields.clear();
        return false;
    }
    // The fields are read into the strings the vector holds, whose room is kept from
    // record to record.
    size_t count = 0;
    auto next = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& f = fields[count++];
        f.clear();
        return f;
    };
    std::string* field = &next();
    bool quoted = false, fieldStart = true;
    // Runs of plain bytes are taken whole: inside quotes up to the next quote, outside up
    // to the next separator or line end.
    while (Peek() != EOF) {
        const char* p = data_ + pos_;
        const size_t n = end_ - pos_;
        if (quoted) {
            const char* q = static_cast<const char*>(std::memchr(p, '"', n));
            if (!q) {
                field->append(p, n);
                pos_ = end_;
                continue;
            }
            field->append(p, static_cast<size_t>(q - p));
            pos_ += static_cast<size_t>(q - p) + 1;
            if (Peek() == '"') {
                Get();
                *field += '"';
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
            // A NUL outside quotes is no CSV text; within them it is a text cell's character
            // (a workbook's text may hold one, and the program's own reading keeps it).
            if (std::memchr(p, '\0', run)) valid_ = false;
            field->append(p, run);
            pos_ += run;
            fieldStart = false;
            continue;
        }
        const char c = *p;
        ++pos_;
        if (c == separator_) {
            if (quotedFields && quotedFields->size() + 1 == count) quotedFields->push_back(0);
            field = &next();
            fieldStart = true;
            continue;
        }
        if (c == '\r' && Peek() == '\n') Get();
        break;
    }
    if (Failed()) { // the record may be cut anywhere
        fields.clear();
        if (quotedFields) quotedFields->clear();
        return false;
    }
    if (quotedFields && quotedFields->size() + 1 == count) quotedFields->push_back(0);
    fields.resize(count);
    if (quoted) valid_ = false;
    // A decoded text is UTF-8 as the decoder wrote it.
    if (!decoder_)
        for (const auto& f : fields)
            if (!IsValidUtf8(f)) valid_ = false;
    return true;
}

bool MeasureSuiteCsv(const std::string& path, SuiteCsvShape& shape, std::string& error,
                     const std::function<void(std::vector<std::string>&)>& each) {
    shape = {};
    error.clear();
    SuiteCsvReader reader;
    if (!reader.Open(path)) {
        error = reader.Error();
        return false;
    }
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
        ++shape.Records;
        shape.Columns = std::max(shape.Columns, static_cast<int>(fields.size()));
        if (!shape.HoldsText)
            shape.HoldsText =
                std::any_of(fields.begin(), fields.end(), [](const auto& f) { return !f.empty(); });
        if (each) each(fields);
    }
    error = reader.Error();
    return reader.Valid();
}

std::string SheetMeasureFailure(const std::string& error) {
    return error.empty() ? "シートの読込み結果がCSVのテキストではありません" : SheetUnreadReason(error);
}

std::string SheetUnreadReason(const std::string& error) {
    return error.empty() ? std::string()
                         : "オフィススイートが書き出したシートを読み込めませんでした（" + error + "）";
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

// The records of a reader, read ahead on a thread of their own in batches, so that the
// two sides of a comparison are read at once. Next gives them as the reader's Next does;
// Failed and Error tell of the reader once Next met its end.
class RecordsAhead {
public:
    RecordsAhead(SuiteCsvReader& reader, bool quoted) : reader_(reader), quoted_(quoted), queue_(4) {
        worker_ = std::thread([this] { Run(); });
    }
    ~RecordsAhead() {
        queue_.Stop();
        worker_.join();
    }
    RecordsAhead(const RecordsAhead&) = delete;
    RecordsAhead& operator=(const RecordsAhead&) = delete;

    bool Next(std::vector<std::string>& fields, std::vector<char>* quoted = nullptr) {
        if (batch_ && at_ == batch_->Count) {
            queue_.Release();
            batch_ = nullptr;
        }
        if (!batch_ && !ended_) {
            batch_ = queue_.Take();
            at_ = 0;
            ended_ = !batch_;
        }
        if (!batch_) {
            // What stopped the worker stops the reading as it would have stopped it.
            if (const std::exception_ptr failure = queue_.Failure()) std::rethrow_exception(failure);
            fields.clear();
            if (quoted) quoted->clear();
            return false;
        }
        // The one reader takes the record out of the batch, which gets the caller's
        // buffers back to be filled again (the worker fills it only once released).
        auto& batch = const_cast<Batch&>(*batch_);
        fields.swap(batch.Fields[at_]);
        if (quoted) quoted->swap(batch.Quoted[at_]);
        ++at_;
        return true;
    }
    bool Failed() const { return ended_ && reader_.Failed(); }
    const std::string& Error() const { return reader_.Error(); }

private:
    static constexpr size_t BatchRecords = 4096;
    struct Batch {
        std::vector<std::vector<std::string>> Fields;
        std::vector<std::vector<char>> Quoted;
        size_t Count = 0;
    };
    void Run() {
        try {
            bool more = true;
            while (more) {
                Batch* b = queue_.Fill();
                if (!b) return;
                b->Count = 0;
                b->Fields.resize(BatchRecords);
                b->Quoted.resize(BatchRecords);
                while (b->Count < BatchRecords &&
                       (more = reader_.Next(b->Fields[b->Count], quoted_ ? &b->Quoted[b->Count] : nullptr)))
                    ++b->Count;
                if (b->Count > 0) queue_.Publish();
            }
            queue_.Close();
        } catch (...) {
            queue_.Close(std::current_exception());
        }
    }

    SuiteCsvReader& reader_;
    const bool quoted_;
    BlockQueue<Batch> queue_;
    std::thread worker_;
    const Batch* batch_ = nullptr;
    size_t at_ = 0;
    bool ended_ = false;
};

} // namespace

std::string CellDifference(int64_t row, size_t field, const std::string& ownName, const std::string& own,
                           const std::string& suite) {
    return std::to_string(row) + "行目の" + std::to_string(field) + "項目めが違います（" + ownName + "は" +
           Shown(own) + "、オフィススイートは" + Shown(suite) + "）";
}

std::optional<std::string> TextSheetDifference(const std::string& sheet, const std::string& text,
                                               char separator, const std::string& ownName,
                                               std::optional<TextCode> code) {
    SuiteCsvReader theirsRead, oursRead(separator);
    if (!theirsRead.Open(sheet)) return SheetUnreadReason(theirsRead.Error());
    if (!oursRead.Open(text, code)) return "確認したブックの写しがありません";
    RecordsAhead theirs(theirsRead, true), ours(oursRead, false);
    // A side that stopped at a failed read is no whole reading to compare.
    auto unread = [&]() -> std::optional<std::string> {
        if (theirs.Failed()) return SheetUnreadReason(theirs.Error());
        if (ours.Failed()) return "確認したブックの写しを読み込めませんでした（" + ours.Error() + "）";
        return std::nullopt;
    };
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
                return CellDifference(row, f + 1, ownName, ownRow[f], suiteRow[f]);
        }
        if (suiteUsed != ownUsed)
            return std::to_string(row) + "行目の項目数が違います（" + ownName + "は" +
                   std::to_string(ownUsed) + "、オフィススイートは" + std::to_string(suiteUsed) + "）";
    }
    if (auto failed = unread()) return failed;
    // The rows one side has beyond the other's must be empty (the suite writes no empty
    // rows after its last cell); the counts are those up to each side's last non-empty row.
    if (!suiteMore && !ownMore) return std::nullopt;
    RecordsAhead& longer = suiteMore ? theirs : ours;
    std::vector<std::string>& fields = suiteMore ? suiteRow : ownRow;
    int64_t& last = suiteMore ? suiteLast : ownLast;
    const int64_t before = last;
    for (int64_t at = row + 1;; ++at) {
        if (UsedFields(fields) > 0) last = at;
        if (!longer.Next(fields)) break;
    }
    if (auto failed = unread()) return failed;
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

namespace {

// SheetRangeUse, with the sheet's shape.
SheetLines RangeUse(const std::string& csv, const SheetRange& range, SuiteCsvShape& shape,
                    std::string& error) {
    std::string reason;
    if (!MeasureSuiteCsv(csv, shape, reason)) {
        error = SheetMeasureFailure(reason);
        return SheetLines::Failed;
    }
    error.clear();
    // A sheet of one cell is read where that cell holds a value: only a sheet without one is
    // empty (a sheet whose used range is one cell, A1, holds none or that one).
    const bool empty =
        (shape.Records <= 1 && shape.Columns <= 1 && !shape.HoldsText) || range.ColFrom > shape.Columns;
    return empty ? SheetLines::Empty : SheetLines::Read;
}

} // namespace

SheetLines SheetRangeUse(const std::string& csv, const SheetRange& range, std::string& error) {
    SuiteCsvShape shape;
    return RangeUse(csv, range, shape, error);
}

SheetLines ReadSheetLines(const std::string& csv, const SheetRange& range,
                          const std::function<void(const std::string&)>& sink, std::string& error) {
    SuiteCsvShape shape;
    if (const SheetLines use = RangeUse(csv, range, shape, error); use != SheetLines::Read) return use;
    SuiteCsvReader reader;
    if (!reader.Open(csv)) {
        error = SheetUnreadReason(reader.Error());
        return SheetLines::Failed;
    }
    const int64_t lastRow = std::min<int64_t>(range.RowTo, shape.Records);
    const int lastCol = std::min(range.ColTo, shape.Columns);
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
    if (reader.Failed()) {
        error = SheetUnreadReason(reader.Error());
        return SheetLines::Failed;
    }
    return SheetLines::Read;
}

} // namespace dv
