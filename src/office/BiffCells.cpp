#include "office/BiffCells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "office/BiffRecords.h"
#include "office/BiffSheets.h"
#include "office/WorkbookCells.h"
#include "office/WorkbookCheck.h"
#include "platform/CompoundFile.h"
#include "platform/FileKind.h"
#include "platform/TempFiles.h"

namespace dv {

bool ReadsBiffCellsItself(const WorkbookCheck& check) {
    return check.Sound && check.Kind == FileKind::Compound && !check.Copy.empty() &&
           !check.Book.Sheets.empty() && (!check.Stored || !check.Stored->Placeholders);
}

namespace {

using namespace biff;

std::string At(uint64_t at) {
    return "（" + std::to_string(at) + " バイト目）";
}

// What the globals give the cells: each cell format's number format (XF), the formats'
// codes (FORMAT), the shared strings (SST), each sheet's place, and the code page of
// BIFF 5's texts.
struct Globals {
    bool Biff8 = true;
    unsigned CodePage = 1252;
    std::vector<uint32_t> NumberFormats;
    std::unordered_map<uint32_t, std::string> FormatCodes;
    std::vector<std::string> Strings;
    std::vector<uint32_t> Sheets;
};

// The shared strings of `bytes`, the SST record's data and its CONTINUE records' after it,
// each record ending at its place in `ends`. A string's characters split between records
// go on after a flags byte of their own; the rest of it (its counts, its runs of fonts and
// its phonetic data) reads across records as one. False where the strings the record
// counts do not lie within it.
bool ReadStrings(const std::string& bytes, const std::vector<size_t>& ends,
                 std::vector<std::string>& strings) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t total = bytes.size();
    if (total < 8) return false;
    const uint32_t count = Le32(data + 4);
    // Each string takes three bytes at least.
    if (count > total / 3 + 1) return false;
    strings.reserve(count);
    size_t pos = 8, record = 0;
    auto settle = [&] {
        while (record < ends.size() && ends[record] < pos) ++record;
    };
    for (uint32_t i = 0; i < count; ++i) {
        if (pos + 3 > total) return false;
        size_t left = Le16(data + pos);
        const unsigned flags = data[pos + 2];
        pos += 3;
        size_t runs = 0, phonetic = 0;
        if (flags & 0x08) {
            if (pos + 2 > total) return false;
            runs = Le16(data + pos);
            pos += 2;
        }
        if (flags & 0x04) {
            if (pos + 4 > total) return false;
            phonetic = Le32(data + pos);
            pos += 4;
        }
        settle();
        bool wide = (flags & 1) != 0;
        uint32_t high = 0;
        std::string text;
        while (left > 0) {
            if (record >= ends.size()) return false;
            if (pos == ends[record]) { // the characters go on in the next record
                if (++record >= ends.size() || pos >= total) return false;
                wide = (data[pos++] & 1) != 0;
                continue;
            }
            const size_t room = ends[record] - pos, width = wide ? 2 : 1;
            const size_t take = std::min(left, room / width);
            if (take == 0) return false; // a character split between records
            text += Biff8Text(data + pos, take, wide, &high);
            pos += take * width;
            left -= take;
        }
        if (high != 0) AppendUtf8(text, 0xFFFD);
        if (runs * 4 + phonetic > total - pos) return false;
        pos += runs * 4 + phonetic;
        strings.push_back(std::move(text));
    }
    return true;
}

// Why the globals do not read as the cells need them, or nothing.
std::optional<std::string> ReadGlobals(Window& window, Globals& g, const std::function<bool()>& stopped) {
    const unsigned char* p = window.Bytes(0, 8);
    if (!p || Le16(p) != Bof || Le16(p + 2) < 4 || Le16(p + 2) > MaxRecord)
        return "ブックのストリームが開始レコードで始まっていません";
    g.Biff8 = Le16(p + 4) == 0x0600;
    uint64_t at = 4 + Le16(p + 2);
    std::string strings;
    std::vector<size_t> ends;
    bool inStrings = false, stringsSeen = false;
    auto endStrings = [&]() -> std::optional<std::string> {
        if (!inStrings) return std::nullopt;
        inStrings = false;
        if (!ReadStrings(strings, ends, g.Strings)) return "共有文字列の表（SST）を読めません";
        std::string().swap(strings);
        return std::nullopt;
    };
    for (uint64_t records = 0;; ++records) {
        if ((records & 0xFFF) == 0 && stopped && stopped()) return std::string();
        p = window.Bytes(at, 4);
        if (!p) return "ブック全体のレコードが終わりません" + At(at);
        const unsigned type = Le16(p), length = Le16(p + 2);
        if (length > MaxRecord || !(p = window.Bytes(at + 4, length)))
            return "ブック全体のレコードがストリームを超えています" + At(at);
        if (!RecordFits(type, length, g.Biff8)) return "ブック全体のレコードが正しくありません" + At(at);
        if (type != Continue)
            if (auto failed = endStrings()) return failed;
        if (type == Eof) break;
        if (type == CodePage && length >= 2) {
            g.CodePage = Le16(p);
        } else if (type == Xf) {
            if (length != (g.Biff8 ? 20u : 16u) || g.NumberFormats.size() >= MaxMapEntries)
                return "セルの書式（XF）のレコードを読めません" + At(at);
            g.NumberFormats.push_back(Le16(p + 2));
        } else if (type == Format) {
            uint32_t id = 0;
            std::string code;
            if (g.FormatCodes.size() >= MaxMapEntries ||
                !ReadFormatRecord(p, length, g.Biff8, g.CodePage, id, code))
                return "表示形式（FORMAT）のレコードを読めません" + At(at);
            g.FormatCodes[id] = StylesHandler::Kept(code);
        } else if (type == Sst && g.Biff8) {
            if (stringsSeen) return "共有文字列の表（SST）が二つあります" + At(at);
            stringsSeen = inStrings = true;
            strings.assign(reinterpret_cast<const char*>(p), length);
            ends.assign(1, strings.size());
        } else if (type == Continue && inStrings) {
            strings.append(reinterpret_cast<const char*>(p), length);
            ends.push_back(strings.size());
        } else if (type == BoundSheet && length >= 4) {
            g.Sheets.push_back(Le32(p));
        }
        at += 4 + length;
    }
    return std::nullopt;
}

// A number of an RK value: an integer or the first 30 bits of a double, divided by 100
// where its lowest bit says so.
double RkNumber(uint32_t rk) {
    double value = 0;
    if (rk & 2) {
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// A cell as the sheet's records give it, held until the sheet is read whole: its values
// are written in the order of rows and columns, whatever the order of its records.
struct HeldCell {
    enum Kind : uint8_t { Empty, Number, Truth, Error, Shared, Own, Formula };
    uint32_t Row = 0; // 0-based
    uint16_t Column = 0;
    Kind What = Empty;
    uint32_t Xf = 0;
    uint32_t Index = 0; // Shared: a shared string; Own: a text of its own; Formula: its result
    double Value = 0;   // Number, Truth; Error: its code
};

// A sheet's cells read from its substream, then written (see ReadBiffSheetsCsv).
class SheetCells {
public:
    SheetCells(Window& window, const Globals& globals, const std::string& name,
               const std::vector<StoredResult>* results, bool computed)
        : window_(window), g_(globals), name_(name), results_(results), computed_(computed) {}

    // Reads the substream at `at`, which ends by `end`; why it does not read, or nothing.
    std::optional<std::string> Read(uint64_t at, uint64_t end, const std::function<bool()>& stopped,
                                    std::atomic<int64_t>* done) {
        const unsigned char* p = window_.Bytes(at, 4);
        if (!p || Le16(p) != Bof) return Unread(at);
        // A cell record takes 10 bytes at least: room for the most cells the sheet's
        // records (up to `end`, where the next sheet's begin) hold.
        cells_.reserve(static_cast<size_t>(std::min<uint64_t>((std::max(end, at) - at) / 10, MaxHeldCells)));
        int depth = 0;
        for (uint64_t records = 0;; ++records) {
            if ((records & 0xFFF) == 0) {
                if (stopped && stopped()) return std::string();
                if (done) *done = static_cast<int64_t>(at);
            }
            p = window_.Bytes(at, 4);
            if (!p) return Unread(at);
            const unsigned type = Le16(p), length = Le16(p + 2);
            if (length > MaxRecord || !(p = window_.Bytes(at + 4, length))) return Unread(at);
            place_ = at;
            at += 4 + length;
            if (type == Bof) {
                ++depth;
                continue;
            }
            if (type == Eof && --depth == 0) break;
            if (depth != 1) continue; // a chart's substream within the sheet
            if (!RecordFits(type, length, g_.Biff8)) return Unread(place_);
            if (auto failed = Record(type, p, length)) return failed;
        }
        if (results_ && formulas_ != results_->size())
            return "シート「" + name_ + "」の数式の数が確認したときと違います";
        return std::nullopt;
    }

    // Writes the cells read, in the order of rows and columns, through `out`.
    std::optional<std::string> Write(GivenSheet& out) {
        std::stable_sort(cells_.begin(), cells_.end(), [](const HeldCell& a, const HeldCell& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        });
        for (size_t i = 1; i < cells_.size(); ++i)
            if (cells_[i].Row == cells_[i - 1].Row && cells_[i].Column == cells_[i - 1].Column)
                return Place(cells_[i]) + " のセルが二度あります";
        for (const HeldCell& c : cells_) {
            const auto row = static_cast<int32_t>(c.Row + 1);
            const auto column = static_cast<int32_t>(c.Column + 1);
            bool taken = true;
            switch (c.What) {
            case HeldCell::Empty:
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Empty);
                break;
            case HeldCell::Number:
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Number, c.Value);
                break;
            case HeldCell::Truth:
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Truth, c.Value);
                break;
            case HeldCell::Error:
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Error, 0,
                                 ErrorText(static_cast<unsigned>(c.Value)));
                break;
            case HeldCell::Shared:
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Text, 0, g_.Strings[c.Index]);
                break;
            case HeldCell::Own:
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Text, 0, texts_[c.Index]);
                break;
            case HeldCell::Formula: {
                const StoredResult& r = (*results_)[c.Index];
                if (computed_) {
                    taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Empty);
                } else if (r.Kind == 'n') {
                    double value = 0;
                    const auto [end, ec] =
                        std::from_chars(r.Value.data(), r.Value.data() + r.Value.size(), value);
                    if (ec != std::errc() || end != r.Value.data() + r.Value.size())
                        return Place(c) + " の数式の結果を読めません";
                    taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Number, value);
                } else if (r.Kind == 's') {
                    taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Text, 0, r.Value);
                } else if (r.Kind == 'b') {
                    taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Truth, r.Value == "1" ? 1 : 0);
                } else if (r.Kind == 'e') {
                    taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Error, 0, r.Value);
                } else {
                    return Place(c) + " の数式の結果を読めません";
                }
                break;
            }
            }
            if (!taken) break;
        }
        return out.Close();
    }

    // The last column of a cell that holds a value (1-based), 0 where none does.
    int32_t Columns() const {
        int32_t columns = 0;
        for (const HeldCell& c : cells_) {
            bool value = c.What != HeldCell::Empty;
            if (c.What == HeldCell::Shared) value = !g_.Strings[c.Index].empty();
            if (c.What == HeldCell::Own) value = !texts_[c.Index].empty();
            if (c.What == HeldCell::Formula && !computed_) {
                const StoredResult& r = (*results_)[c.Index];
                value = r.Kind != 0 && !(r.Kind == 's' && r.Value.empty());
            }
            if (value) columns = std::max(columns, static_cast<int32_t>(c.Column) + 1);
        }
        return columns;
    }

private:
    std::string Unread(uint64_t at) const { return "シート「" + name_ + "」のレコードを読めません" + At(at); }
    std::string RecordUnread(unsigned type) const {
        char kind[8];
        std::snprintf(kind, sizeof kind, "%04X", type);
        return "シート「" + name_ + "」のレコード（種類 0x" + kind + "）を読めません" + At(place_);
    }
    std::string Place(const HeldCell& c) const {
        return name_ + "!" + CellAddress(static_cast<int32_t>(c.Column) + 1, static_cast<int32_t>(c.Row) + 1);
    }

    // A record of the sheet: a cell's kept, the sheet's range taken.
    std::optional<std::string> Record(unsigned type, const unsigned char* p, unsigned length) {
        switch (type) {
        case Dimensions: {
            if (dimensionsSeen_) return std::nullopt;
            dimensionsSeen_ = true;
            if (length != (g_.Biff8 ? 14u : 10u)) return RecordUnread(type);
            if (g_.Biff8) {
                top_ = Le32(p), bottom_ = Le32(p + 4), left_ = Le16(p + 8), right_ = Le16(p + 10);
            } else {
                top_ = Le16(p), bottom_ = Le16(p + 2), left_ = Le16(p + 4), right_ = Le16(p + 6);
            }
            if (top_ > bottom_ || left_ > right_ || bottom_ > MaxRows() || right_ > 256)
                return RecordUnread(type);
            return std::nullopt;
        }
        case NumberCell:
            if (length != 14) return RecordUnread(type);
            return Keep(p, HeldCell::Number, Le64Double(p + 6));
        case RkCell:
            if (length != 10) return RecordUnread(type);
            return Keep(p, HeldCell::Number, RkNumber(Le32(p + 6)));
        case MulRk: {
            if (length < 12 || (length - 6) % 6 != 0) return RecordUnread(type);
            const unsigned first = Le16(p + 2), count = (length - 6) / 6;
            if (Le16(p + length - 2) != first + count - 1) return RecordUnread(type);
            for (unsigned i = 0; i < count; ++i) {
                const unsigned char* at = p + 4 + 6 * i;
                if (auto failed =
                        KeepAt(Le16(p), first + i, Le16(at), HeldCell::Number, RkNumber(Le32(at + 2))))
                    return failed;
            }
            return std::nullopt;
        }
        case Blank:
            if (length != 6) return RecordUnread(type);
            return Keep(p, HeldCell::Empty, 0);
        case MulBlank: {
            if (length < 8 || length % 2 != 0) return RecordUnread(type);
            const unsigned first = Le16(p + 2), count = (length - 6) / 2;
            if (Le16(p + length - 2) != first + count - 1) return RecordUnread(type);
            for (unsigned i = 0; i < count; ++i)
                if (auto failed = KeepAt(Le16(p), first + i, Le16(p + 4 + 2 * i), HeldCell::Empty, 0))
                    return failed;
            return std::nullopt;
        }
        case BoolErr: {
            if (length != 8 || p[7] > 1) return RecordUnread(type);
            if (p[7] == 0) {
                if (p[6] > 1) return RecordUnread(type);
                return Keep(p, HeldCell::Truth, p[6]);
            }
            if (!*ErrorText(p[6])) return RecordUnread(type);
            return Keep(p, HeldCell::Error, p[6]);
        }
        case LabelSst: {
            if (length != 10 || !g_.Biff8) return RecordUnread(type);
            const uint32_t index = Le32(p + 6);
            if (index >= g_.Strings.size())
                return CellPlace(p) + " の共有文字列（番号 " + std::to_string(index) + "）がありません";
            return Keep(p, HeldCell::Shared, 0, index);
        }
        case Label:
        case RString: {
            std::optional<std::string> text = OwnText(type, p, length);
            if (!text) return RecordUnread(type);
            if (texts_.size() >= 0xFFFFFFFFu) return RecordUnread(type);
            texts_.push_back(std::move(*text));
            return Keep(p, HeldCell::Own, 0, static_cast<uint32_t>(texts_.size() - 1));
        }
        case Formula: {
            if (length < 22) return RecordUnread(type);
            if (!results_ || formulas_ >= results_->size())
                return CellPlace(p) + " の数式が確認したときにありません";
            const StoredResult& r = (*results_)[formulas_];
            if (r.Row != static_cast<int32_t>(Le16(p)) + 1 ||
                r.Column != static_cast<int32_t>(Le16(p + 2)) + 1)
                return CellPlace(p) + " の数式が確認したときと違います";
            return Keep(p, HeldCell::Formula, 0, static_cast<uint32_t>(formulas_++));
        }
        // The cells of older versions, which a book of BIFF 5 or 8 does not hold.
        case 0x0001:
        case 0x0002:
        case 0x0003:
        case 0x0004:
        case 0x0005:
        case 0x007E:
        case 0x0206:
        case 0x0406:
            return RecordUnread(type);
        default:
            return std::nullopt;
        }
    }

    // A LABEL's or RSTRING's text: BIFF 8's count of characters, flags and characters (an
    // RSTRING's runs of fonts after them), BIFF 5's count of bytes in the code page. A
    // LABEL holds its text alone.
    std::optional<std::string> OwnText(unsigned type, const unsigned char* p, unsigned length) const {
        if (length < 8) return std::nullopt;
        const size_t count = Le16(p + 6);
        if (!g_.Biff8) {
            if (8 + count > length || (type == Label && 8 + count != length)) return std::nullopt;
            if (!Biff5CodePageRead(g_.CodePage) &&
                std::any_of(p + 8, p + 8 + count, [](unsigned char c) { return c >= 0x80; }))
                return std::nullopt;
            return Biff5Text(p + 8, count, g_.CodePage);
        }
        if (length < 9) return std::nullopt;
        const bool wide = (p[8] & 1) != 0;
        const size_t end = 9 + count * (wide ? 2 : 1);
        if (end > length || (type == Label && end != length)) return std::nullopt;
        return Biff8Text(p + 9, count, wide);
    }

    unsigned MaxRows() const { return g_.Biff8 ? 65536 : 16384; }
    std::string CellPlace(const unsigned char* p) const {
        return name_ + "!" +
               CellAddress(static_cast<int32_t>(Le16(p + 2)) + 1, static_cast<int32_t>(Le16(p)) + 1);
    }
    std::optional<std::string> Keep(const unsigned char* p, HeldCell::Kind what, double value,
                                    uint32_t index = 0) {
        return KeepAt(Le16(p), Le16(p + 2), Le16(p + 4), what, value, index);
    }
    // A cell within the format's rows and columns, of a cell format the book has, and
    // where it holds a value within the sheet's declared range.
    std::optional<std::string> KeepAt(unsigned row, unsigned column, unsigned xf, HeldCell::Kind what,
                                      double value, uint32_t index = 0) {
        HeldCell c;
        c.Row = row;
        c.Column = static_cast<uint16_t>(column);
        c.What = what;
        c.Xf = xf;
        c.Index = index;
        c.Value = value;
        if (row >= MaxRows() || column >= 256) return Place(c) + " はシートの行と列の範囲を超えています";
        if (xf >= g_.NumberFormats.size())
            return Place(c) + " の書式（番号 " + std::to_string(xf) + "）がありません";
        const bool declared = dimensionsSeen_ && (bottom_ > top_ || right_ > left_);
        if (what != HeldCell::Empty && declared &&
            (row < top_ || row >= bottom_ || column < left_ || column >= right_))
            return Place(c) + " がシートの範囲（DIMENSIONS）の外にあります";
        if (cells_.size() >= MaxHeldCells) return Place(c) + " までのセルが多すぎます";
        cells_.push_back(c);
        return std::nullopt;
    }

    // The most cells of a sheet: every cell of the largest sheet of BIFF 8.
    static constexpr size_t MaxHeldCells = size_t{65536} * 256;

    Window& window_;
    const Globals& g_;
    const std::string& name_;
    const std::vector<StoredResult>* results_;
    const bool computed_;
    uint64_t place_ = 0;
    bool dimensionsSeen_ = false;
    uint32_t top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    size_t formulas_ = 0;
    std::vector<HeldCell> cells_;
    std::vector<std::string> texts_;
};

// Where the records of the sheet `k` end at the latest: where the next sheet's begin, else
// at the stream's end (the check read every sheet's records apart from the others').
uint64_t SheetEnd(const Globals& globals, size_t k, uint64_t size) {
    uint64_t end = size;
    for (const uint32_t at : globals.Sheets)
        if (at > globals.Sheets[k] && at < end) end = at;
    return end;
}

} // namespace

OwnSheets ReadBiffSheetsCsv(const WorkbookCheck& check, const std::vector<size_t>& which,
                            const std::string& folder, const std::string& stem,
                            const std::function<bool()>& stopped, std::atomic<int64_t>* done,
                            const ComputedBook* computed) {
    OwnSheets result;
    const BookSheets& book = check.Book;
    auto unread = [&](std::string reason) {
        result.Files.clear();
        result.Reason = stopped && stopped() ? std::string() : std::move(reason);
        return result;
    };
    NativeFile copy;
    if (!copy.Open(check.Copy, NativeFile::Mode::Read)) return unread("確認したブックの写しを読み込めません");
    CompoundStream stream;
    if (const std::string fault = CompoundFault(copy, stopped, &stream); !fault.empty()) return unread(fault);
    const StreamRead read = [&](uint64_t at, void* out, size_t n) { return stream.Read(at, out, n); };
    Window window(read, stream.Size());
    Globals globals;
    if (auto failed = ReadGlobals(window, globals, stopped)) return unread(*failed);
    if (globals.Sheets.size() != book.Sheets.size()) return unread("確認したブックとシートの数が違います");
    for (const size_t k : which) {
        if (k >= book.Sheets.size()) continue;
        const SheetInfo& sheet = book.Sheets[k];
        if (!SheetNameFits(sheet.Name))
            return unread("シート名「" + sheet.Name + "」はシートの名前になりません");
        const std::string path = folder + "/" + stem + "-" + sheet.Name + ".csv";
        result.Files.push_back(path);
        const std::vector<ComputedCell>* values =
            computed && computed->Read && k < computed->Sheets.size() ? &computed->Sheets[k] : nullptr;
        const std::vector<StoredResult>* results =
            check.Stored && k < check.Stored->Sheets.size() ? &check.Stored->Sheets[k] : nullptr;
        SheetCells cells(window, globals, sheet.Name, results, computed && computed->Read);
        // A chart or dialog sheet holds no cells: its file is empty.
        if (sheet.Kind == SheetKind::Worksheet || sheet.Kind == SheetKind::Macro)
            if (auto failed =
                    cells.Read(globals.Sheets[k], SheetEnd(globals, k, stream.Size()), stopped, done))
                return unread(*failed);
        GivenSheet out(globals.NumberFormats, globals.FormatCodes, book.Date1904, sheet.Name, cells.Columns(),
                       values);
        if (!out.Open(path)) return unread("シート「" + sheet.Name + "」の読込み結果を書き込めません");
        if (auto failed = cells.Write(out))
            return unread(failed->empty() ? "シート「" + sheet.Name + "」の読込み結果を書き込めません"
                                          : *failed);
    }
    result.Read = true;
    return result;
}

} // namespace dv
