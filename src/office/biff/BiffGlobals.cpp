#include "office/biff/BiffGlobals.h"

#include <iterator>
#include <string>
#include <vector>

#include "office/formats/NumberFormat.h"
#include "platform/CompoundFile.h"
#include "platform/PackageMap.h"

namespace dv::biff {
namespace {

std::string At(uint64_t at) {
    return "（" + std::to_string(at) + " バイト目）";
}

// The names built in, by their codes in a NAME record.
constexpr const char* BuiltInNames[] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};

// The shared strings of the SST record and its CONTINUE records joined in `in`: their
// count, each string's characters (going on in the next record after a flags byte of its
// own), its runs of fonts and phonetic data (read across records as one). False where the
// strings the record counts do not lie within it, or one goes on in a part whose flags
// byte is no width (`flags` then tells).
bool ReadStrings(ByteCursor in, Globals& g, bool& flags) {
    in.Skip(4);
    const uint32_t count = in.U32();
    // Each string takes three bytes at least.
    if (!in.Ok() || count > in.Left() / 3 + 1) return false;
    g.Strings.Ends.reserve(count);
    g.Strings.Bytes.reserve(in.Left());
    for (uint32_t i = 0; i < count; ++i) {
        const size_t characters = in.U16();
        const TextFault fault = AppendBiff8Text(in, characters, true, true, g.Strings.Bytes);
        flags = fault == TextFault::Flags;
        if (fault == TextFault::Cut || flags || !in.Ok()) return false;
        if (fault == TextFault::Surrogate) g.UnpairedStrings.push_back(i);
        g.Strings.AnyEmpty |= characters == 0;
        g.Strings.Ends.push_back(g.Strings.Bytes.size());
    }
    return true;
}

// The shared strings of the SST record just read by `records` and its CONTINUE records
// into `g` (its cells unread where they do not read); why the globals do not read (the
// records pass the stream), or nothing.
std::optional<std::string> ReadStringTable(Records& records, Globals& g) {
    std::string bytes;
    std::vector<size_t> ends;
    if (!records.Joined(bytes, ends))
        return "ブック全体のレコードがストリームを超えています" + At(records.After());
    bool flags = false;
    if (!ReadStrings(ByteCursor(bytes, &ends), g, flags)) {
        if (g.CellsUnread.empty())
            g.CellsUnread = flags ? TextUnread("共有文字列の表（SST）の文字列", TextFault::Flags, g.CodePage)
                                  : "共有文字列の表（SST）を読めません";
        g.Strings = {};
    }
    return std::nullopt;
}

// A NAME record's name: BIFF 8's count of characters at 3, flags at 14 and characters
// after; BIFF 5's count of bytes at 3 and bytes at 14; a name built in by its code.
// "#NAME?" where it does not read.
std::string NameOf(const ByteCursor& in, const Globals& g) {
    const unsigned flags = in.From(0).U16();
    const size_t count = in.From(3).U8();
    ByteCursor text = in.From(14);
    if (flags & 0x20) { // built in: its code
        if (g.Biff8) text.U8();
        const unsigned code = count >= 1 ? text.U8() : 0xFF;
        return text.Ok() && code < std::size(BuiltInNames) ? BuiltInNames[code] : "#NAME?";
    }
    const BookText name = g.Biff8 ? Biff8Text(text, count, false) : Biff5Text(text, count, g.CodePage);
    return name ? name.Text : "#NAME?";
}

// A record of the globals into `g`; why the globals do not read, or nothing.
std::optional<std::string> GlobalRecord(Records& records, Globals& g, bool strings, bool& stringsSeen) {
    const unsigned type = records.Type(), length = records.Length();
    const uint64_t place = records.Place();
    ByteCursor in = records.Body();
    auto cellsUnread = [&](std::string why) {
        if (g.CellsUnread.empty()) g.CellsUnread = std::move(why);
    };
    switch (type) {
    case Bof:
        return "ブック全体のレコードの中に開始レコードがあります" + At(place);
    case FilePass:
        return std::string(ProtectedBook);
    case CodePage:
        g.CodePage = in.U16();
        break;
    case DateMode:
        g.Date1904 = in.U16() == 1;
        break;
    case Window1:
        if (g.Selected == SIZE_MAX && length >= 12) g.Selected = in.From(10).U16();
        break;
    case BoundSheet: {
        if (length < 8 || g.Sheets.size() >= 0xFFFF) return "シートの一覧のレコードを読めません" + At(place);
        Globals::Sheet sheet;
        sheet.At = in.U32();
        sheet.Hidden = (in.U8() & 3) != 0;
        sheet.Type = in.U8();
        const size_t count = in.U8();
        BookText name = g.Biff8 ? Biff8Text(in, count, false) : Biff5Text(in, count, g.CodePage);
        if (name.Fault == TextFault::Cut || in.Left() != 0)
            return "シートの一覧のレコードを読めません" + At(place);
        if (!name) return TextUnread("シート名", name.Fault, g.CodePage);
        sheet.Name = std::move(name.Text);
        g.Sheets.push_back(std::move(sheet));
        break;
    }
    case Xf:
        if (length != (g.Biff8 ? 20u : 16u) || g.NumberFormats.size() >= MaxMapEntries)
            cellsUnread("セルの書式（XF）のレコードを読めません" + At(place));
        if (length >= 4 && g.NumberFormats.size() < MaxMapEntries)
            g.NumberFormats.push_back(in.From(2).U16());
        break;
    case Format: {
        uint32_t id = 0;
        const BookText code = ReadFormatRecord(in, g.Biff8, g.CodePage, id);
        if (code.Fault == TextFault::CodePage || code.Fault == TextFault::Surrogate)
            cellsUnread(TextUnread("表示形式（FORMAT）", code.Fault, g.CodePage) + At(place));
        else if (!code || g.FormatCodes.size() >= MaxMapEntries)
            cellsUnread("表示形式（FORMAT）のレコードを読めません" + At(place));
        else
            g.FormatCodes[id] = KeptFormatCode(code.Text);
        break;
    }
    case Sst: {
        if (!g.Biff8) break;
        if (stringsSeen) {
            cellsUnread("共有文字列の表（SST）が二つあります" + At(place));
            break;
        }
        stringsSeen = true;
        g.StringsAt = place;
        if (strings) return ReadStringTable(records, g);
        break;
    }
    case SupBook:
        if (!g.Biff8) break;
        if (length < 4 || g.Books.size() >= 0xFFFF) {
            g.LinksUnread = true;
        } else {
            const unsigned marker = in.From(2).U16();
            g.Books.push_back({marker == 0x0401   ? Globals::Book::Own
                               : marker == 0x3A01 ? Globals::Book::AddIn
                                                  : Globals::Book::Other,
                               {}});
        }
        break;
    case ExternName:
    case ExternSheet:
        if (!g.Biff8) {
            ReadLink5(type, in, g);
        } else if (type == ExternName) {
            if (g.Books.empty() || g.Books.back().Names.size() >= 0xFFFF) break;
            ByteCursor text = in.From(6);
            const size_t count = text.U8();
            const BookText name = Biff8Text(text, count, false);
            g.Books.back().Names.push_back(name ? name.Text : std::string("#NAME?"));
        } else {
            const size_t count = in.U16();
            if (!in.Ok() || 6 * count > in.Left()) {
                g.LinksUnread = true;
                break;
            }
            for (size_t i = 0; i < count; ++i) {
                const unsigned book = in.U16();
                const int first = static_cast<int16_t>(in.U16()), last = static_cast<int16_t>(in.U16());
                g.References.push_back({book, first, last});
            }
        }
        break;
    case Name:
        if (g.Names.size() < 0xFFFF) g.Names.push_back(NameOf(in, g));
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReadGlobals(Window& window, Globals& g, bool strings,
                                       const std::function<bool()>& stopped) {
    g = {};
    g.Selected = SIZE_MAX;
    Records records(window, 0);
    const std::string unstarted = "ブックのストリームが開始レコードで始まっていません";
    if (!records.Next() || records.Type() != Bof || records.Length() < 4) return unstarted;
    ByteCursor start = records.Body();
    // The globals' start: BIFF 8 (0x0600) or 5 (0x0500), of a workbook (5).
    const unsigned version = start.U16(), kind = start.U16();
    if (version != 0x0600 && version != 0x0500)
        return "BIFF 5 より前の形式のブックです（このプログラムでは読めません）";
    if (kind != 0x0005) return "ブックの開始レコードがブック全体のものではありません";
    g.Biff8 = version == 0x0600;
    if (records.Length() != (g.Biff8 ? 16u : 8u)) return "ブックの開始レコードが正しくありません";
    // Its history: last saved on Windows (fWin), ever on Windows (fWinAny) or a Mac
    // (fMacAny); BIFF 5 has none, but the build and year of the version saving it, which
    // other writers may leave 0.
    if (g.Biff8) {
        g.Spreadsheets = (start.From(8).U32() & 0x19) != 0;
    } else {
        const unsigned build = start.U16(), year = start.U16();
        g.Spreadsheets = build != 0 && year != 0;
    }
    bool stringsSeen = false;
    for (uint64_t n = 0;; ++n) {
        if ((n & 0xFFF) == 0 && stopped && stopped()) return std::string();
        if (!records.Next())
            return (records.HeadRead() ? "ブック全体のレコードがストリームを超えています"
                                       : "ブック全体のレコードが終わりません") +
                   At(records.Place());
        if (!RecordFits(records.Type(), records.Length(), g.Biff8))
            return "ブック全体のレコードが正しくありません" + At(records.Place());
        if (records.Type() == Eof) break;
        if (auto failed = GlobalRecord(records, g, strings, stringsSeen)) return failed;
    }
    g.End = records.After();
    if (g.Selected == SIZE_MAX) g.Selected = 0;
    return std::nullopt;
}

std::optional<std::string> ReadSharedStrings(Window& window, Globals& g) {
    if (g.StringsAt == 0 || !g.Strings.Ends.empty()) return std::nullopt;
    Records records(window, g.StringsAt);
    if (!records.Next() || records.Type() != Sst) return "ブック全体のレコードを読めません" + At(g.StringsAt);
    return ReadStringTable(records, g);
}

void ReadLink5(unsigned type, ByteCursor in, Globals& links) {
    if (type == ExternName) {
        if (links.Books.empty() || links.Books.back().Names.size() >= 0xFFFF) return;
        ByteCursor text = in.From(6);
        const size_t count = text.U8();
        const BookText name = Biff5Text(text, count, links.CodePage);
        links.Books.back().Names.push_back(name ? name.Text : std::string("#NAME?"));
        return;
    }
    const size_t count = in.U8();
    if (!in.Ok() || count > in.Left() || links.Books.size() >= 0xFFFF) {
        links.LinksUnread = true;
        return;
    }
    const unsigned mark = count >= 1 ? in.U8() : 0;
    Globals::Supporting book;
    book.Kind = mark >= 0x02 && mark <= 0x04 ? Globals::Book::Own
                : mark == 0x3A && count == 1 ? Globals::Book::AddIn
                                             : Globals::Book::Other;
    links.References.push_back({static_cast<unsigned>(links.Books.size()), -1, -1});
    links.Books.push_back(std::move(book));
}

} // namespace dv::biff
