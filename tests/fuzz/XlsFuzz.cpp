// Fuzz target of the program's own reading of binary workbooks, aware of their structure:
// the input chooses the records of a book of BIFF 8 or 5 (globals and sheets of cells) from
// the kinds the reading takes, their fields and bodies (CONTINUE records, empty, of a byte
// or more, within the shared strings, after a text result or a text of its own and among
// the globals, with records of any type), and the book is written in a compound file of
// version 3 or 4 (sectors of 512 or 4,096 bytes; the other version's stream beside it, a
// small stream in the mini stream, the book there too, a FAT listed by a DIFAT chain where
// the input says), which the input may damage: chains of the FAT, mini FAT, DIFAT and
// directory led back into themselves or anywhere, sizes of 64 bits, the header's counts.
// The file is checked as a user's workbook (CheckWorkbook) and, where the program reads it
// itself, every sheet read (ReadBiffSheetsCsv); a book the suite would compute is read as
// though the suite computed nothing. Nothing may crash or leak; a reading refused says why,
// and a sheet read is written whole.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "../office/TestBiff.h"
#include "../platform/TestCompound.h"
#include "FuzzSupport.h"
#include "office/bridge/BiffCells.h"
#include "office/bridge/WorkbookCheck.h"
#include "platform/LittleEndian.h"

namespace {

// The input read from its front: bytes, numbers and bodies, zeros once it ends.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned Word() { return Byte() | Byte() << 8; }
    std::string Bytes(size_t n) {
        std::string out;
        while (n-- > 0 && at_ < size_) out += static_cast<char>(data_[at_++]);
        return out;
    }
    bool Done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

using dv::test::Le;
using dv::test::Record;

// A cell's row, column and cell format, mostly within a small sheet.
std::string CellHead(Input& in) {
    const unsigned pick = in.Byte();
    const unsigned row = pick & 0x80 ? in.Word() : pick & 0x0F;
    const unsigned column = pick & 0x40 ? in.Byte() : (pick >> 4) & 0x03;
    const unsigned xf = in.Byte() % 20;
    return Le(row, 2) + Le(column, 2) + Le(xf, 2);
}

// A text of BIFF 8 (or bytes of BIFF 5's code page) with its count in `countBytes`.
std::string Text(Input& in, bool biff8, int countBytes) {
    const unsigned count = in.Byte() % 12;
    const bool wide = biff8 && (in.Byte() & 1);
    std::string chars = in.Bytes(wide ? 2 * count : count);
    const size_t n = wide ? chars.size() / 2 : chars.size();
    return Le(n, countBytes) + (biff8 ? std::string(1, wide ? '\1' : '\0') : std::string()) +
           chars.substr(0, wide ? 2 * n : n);
}

// CONTINUE records, as many as the input chooses: empty, of one byte (a flags byte alone)
// or of a flags byte and characters.
std::string Continued(Input& in, bool biff8) {
    std::string records;
    const unsigned parts = in.Byte() % 4;
    for (unsigned i = 0; i < parts; ++i) {
        const unsigned shape = in.Byte();
        if (shape % 4 == 0)
            records += Record(0x003C, "");
        else if (shape % 4 == 1)
            records += Record(0x003C, in.Bytes(1));
        else
            records += Record(0x003C, (biff8 ? std::string(1, static_cast<char>(shape >> 7)) : "") +
                                          in.Bytes(in.Byte()));
    }
    return records;
}

// One record of a sheet of cells, of the kind the input chooses.
std::string SheetRecord(Input& in, bool biff8) {
    switch (in.Byte() % 18) {
    case 0:
        return Record(0x0203, CellHead(in) + in.Bytes(8));
    case 1:
        return Record(0x027E, CellHead(in) + in.Bytes(4));
    case 2: { // MULRK
        const std::string head = CellHead(in);
        const unsigned count = 1 + in.Byte() % 4;
        std::string body = head.substr(0, 4);
        for (unsigned i = 0; i < count; ++i) body += Le(in.Byte() % 20, 2) + in.Bytes(4);
        return Record(0x00BD, body + Le(dv::Le16(reinterpret_cast<const unsigned char*>(head.data()) + 2) +
                                            count - 1 + (in.Byte() == 0xFF ? 1 : 0),
                                        2));
    }
    case 3:
        return Record(0x00FD, CellHead(in) + Le(in.Byte() % 6, 4));
    case 4:
        return Record(0x0204, CellHead(in) + Text(in, biff8, 2));
    case 5:
        return Record(0x0205, CellHead(in) + in.Bytes(2));
    case 6:
        return Record(0x0201, CellHead(in));
    case 7: { // a formula with its stored result and a few tokens
        const std::string head = CellHead(in);
        const unsigned kind = in.Byte() % 4;
        std::string result = kind == 0 ? in.Bytes(8) : dv::test::SpecialResult(kind - 1, in.Byte());
        result.resize(8, '\0');
        std::string tokens;
        switch (in.Byte() % 4) {
        case 0:
            tokens = dv::test::PtgInt(in.Word());
            break;
        case 1:
            tokens = dv::test::PtgExp(in.Byte() % 8, in.Byte() % 4);
            break;
        case 2:
            tokens = dv::test::PtgInt(1) + dv::test::PtgInt(2) + "\x03";
            break;
        default:
            tokens = in.Bytes(in.Byte() % 8);
        }
        return Record(0x0006, head + result + Le(0, 2) + Le(0, 4) + Le(tokens.size(), 2) + tokens);
    }
    case 8:
        return Record(0x0207, Text(in, biff8, 2));
    case 9:
        return Record(0x003C, in.Bytes(in.Byte() % 16));
    case 10:
        return dv::test::SharedRecord(in.Byte() % 8, in.Byte() % 8, in.Byte() % 4,
                                      dv::test::PtgInt(in.Byte()));
    case 11: { // DIMENSIONS
        std::string body(biff8 ? 14 : 10, '\0');
        if (biff8) {
            dv::test::SetLe(body, 4, in.Byte(), 4);
            dv::test::SetLe(body, 10, in.Byte() % 8, 2);
        } else {
            dv::test::SetLe(body, 2, in.Byte(), 2);
            dv::test::SetLe(body, 6, in.Byte() % 8, 2);
        }
        return Record(0x0200, body);
    }
    case 12:
        return Record(0x00BE, CellHead(in).substr(0, 4) + Le(15, 2) + Le(15, 2) + Le(in.Byte() % 4, 2));
    case 13: // a record of any type, any body
        return Record(in.Word(), in.Bytes(in.Byte() % 24));
    case 14: // a chart's substream within the sheet
        return Record(0x0809, std::string(biff8 ? 16 : 8, '\0')) + Record(0x1002, in.Bytes(8)) +
               Record(0x000A, "");
    case 15: { // a LABEL whose text goes on in CONTINUE records
        const unsigned count = in.Word() % 600;
        const bool wide = biff8 && (in.Byte() & 1);
        std::string body = CellHead(in) + Le(count, 2) + (biff8 ? std::string(1, wide ? '\1' : '\0') : "");
        return Record(0x0204, body + in.Bytes(in.Byte())) + Continued(in, biff8);
    }
    case 16: // a formula's text result going on in CONTINUE records, some empty or of a byte
        return Record(0x0207, Le(in.Word() % 600, 2) + in.Bytes(in.Byte() % 8)) + Continued(in, biff8);
    default:
        return Record(0x0208, in.Bytes(16));
    }
}

// The globals the input adds: cell formats, formats, the shared strings (some of their
// characters in a CONTINUE record), the date system.
std::string Globals(Input& in, bool biff8) {
    std::string globals;
    const unsigned formats = in.Byte() % 4;
    for (unsigned i = 0; i < formats; ++i) {
        static const char* const codes[] = {"0.00", "yyyy/mm/dd", "General;\"-\"@", "[DBNum1]General",
                                            "#,##0"};
        const std::string code = codes[in.Byte() % 5];
        globals +=
            biff8 ? dv::test::FormatRecord(164 + i, code) : dv::test::biff5::FormatRecord(164 + i, code);
    }
    const unsigned xfs = 14 + in.Byte() % 8;
    for (unsigned i = 0; i < xfs; ++i) {
        const unsigned format = in.Byte() % 8 == 0 ? 164 + in.Byte() % 4 : in.Byte() % 50;
        globals += biff8 ? dv::test::XfRecord(format) : dv::test::biff5::XfRecord(format);
    }
    if (in.Byte() & 1) globals += Record(0x0022, Le(1, 2));
    if (biff8 && (in.Byte() & 1)) {
        const unsigned count = in.Byte() % 6;
        std::string strings = Le(count, 4) + Le(count, 4);
        for (unsigned i = 0; i < count; ++i) strings += Text(in, true, 2);
        // Cut into parts where the input says: a part may be empty, or begin with a
        // flags byte where a string's characters go on.
        size_t cut = std::min<size_t>(strings.size(), 8 + in.Byte() % 32);
        globals += Record(0x00FC, strings.substr(0, cut));
        while (cut < strings.size()) {
            const unsigned shape = in.Byte();
            const size_t next = std::min<size_t>(strings.size(), cut + shape % 8);
            const std::string flags = shape & 0x80 ? std::string(1, static_cast<char>(shape >> 6 & 1)) : "";
            globals += Record(0x003C, flags + strings.substr(cut, next - cut));
            cut = next;
            if (in.Done()) globals += Record(0x003C, strings.substr(cut)), cut = strings.size();
        }
    }
    // Records of any type and body, and CONTINUE records, among the globals.
    const unsigned raw = in.Byte() % 4;
    for (unsigned i = 0; i < raw; ++i)
        globals +=
            in.Byte() & 1 ? Record(in.Word() % 0x0900, in.Bytes(in.Byte() % 24)) : Continued(in, biff8);
    return globals;
}

// Damage to the compound file `f`, as the input chooses: a chain of a table led back
// within itself (the stream's, the mini stream's, the directory's, the DIFAT's) or to any
// sector, a size of 64 bits, a count of the header.
void Damage(Input& in, dv::test::CompoundLayout& f) {
    using L = dv::test::CompoundLayout;
    const unsigned count = in.Byte() % 4;
    auto pick = [&](const std::vector<uint32_t>& list) { return list[in.Word() % list.size()]; };
    auto within = [&](const std::vector<uint32_t>& chain) {
        // A sector of the chain led to one at or before it: a loop.
        const size_t i = in.Word() % chain.size();
        return std::pair<uint32_t, uint32_t>(chain[i], chain[in.Word() % (i + 1)]);
    };
    static const uint32_t marks[] = {L::Free, L::End, L::FatMark, L::DifatMark, 0xFFFFFFFB, 0};
    for (unsigned d = 0; d < count; ++d) {
        const size_t stream = in.Byte() % f.Streams.size();
        const std::vector<uint32_t>& chain = f.Streams[stream];
        switch (in.Byte() % 9) {
        case 0: // a stream's chain loops
            if (!chain.empty()) {
                const auto [from, to] = within(chain);
                f.InMini[stream] ? f.SetMiniFat(from, to) : f.SetFat(from, to);
            }
            break;
        case 1: // a stream's sector leads elsewhere: another stream's, a mark, past the table
            if (!chain.empty()) {
                const uint32_t from = pick(chain), byte = in.Byte();
                const uint32_t to = byte < 0x40   ? pick(f.Streams[byte % f.Streams.size()].empty()
                                                             ? chain
                                                             : f.Streams[byte % f.Streams.size()])
                                    : byte < 0x80 ? marks[byte % 6]
                                                  : in.Word();
                f.InMini[stream] ? f.SetMiniFat(from, to) : f.SetFat(from, to);
            }
            break;
        case 2: // the mini stream loops, its size saying more sectors than the chain holds
            if (!f.MiniStream.empty()) {
                const auto [from, to] = within(f.MiniStream);
                f.SetFat(from, to);
                if (in.Byte() & 1) f.SetSize(0, uint64_t(f.MiniStream.size() + 1 + in.Byte() % 4) * f.Sector);
            }
            break;
        case 3: // the mini FAT's own chain loops
            if (!f.MiniFat.empty()) {
                const auto [from, to] = within(f.MiniFat);
                f.SetFat(from, to);
                f.Set32(64, static_cast<uint32_t>(f.MiniFat.size() + in.Byte() % 3));
            }
            break;
        case 4: { // the directory's chain loops
            const auto [from, to] = within(f.Directory);
            f.SetFat(from, to);
            break;
        }
        case 5: // the DIFAT's chain loops or ends
            if (!f.Difat.empty()) {
                const size_t k = in.Byte() % f.Difat.size();
                f.SetDifatNext(k, in.Byte() & 1 ? f.Difat[in.Byte() % (k + 1)] : marks[in.Byte() % 6]);
            }
            break;
        case 6: { // a size of 64 bits: the root's (the mini stream's) or a stream's
            static const uint64_t sizes[] = {~uint64_t{0},
                                             ~uint64_t{0} - 4095,
                                             uint64_t{1} << 63,
                                             uint64_t{1} << 32,
                                             0xFFFFFFFF,
                                             4095,
                                             4096,
                                             0};
            const unsigned byte = in.Byte();
            const uint64_t size = byte & 0x80 ? sizes[byte % 8] | in.Word() : sizes[byte % 8];
            f.SetSize(in.Byte() % (f.Streams.size() + 1), size);
            break;
        }
        case 7: { // a count of the header: FAT, mini FAT, DIFAT sectors
            static const size_t fields[] = {44, 64, 72};
            const unsigned byte = in.Byte();
            f.Set32(fields[byte % 3], byte & 0x80 ? 0xFFFFFFFF - in.Byte() : in.Word());
            break;
        }
        default: // any FAT entry, any value
            f.SetFat(static_cast<uint32_t>(in.Word() % (f.Fat.size() * f.PerSector())),
                     in.Byte() & 1 ? marks[in.Byte() % 6] : in.Word());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const unsigned head = in.Byte();
    const bool biff8 = (head & 1) == 0;
    const unsigned sheets = 1 + (head >> 1) % 3;
    const std::string globals = Globals(in, biff8);
    std::vector<dv::test::BiffSheet> list;
    for (unsigned s = 0; s < sheets; ++s) {
        std::string cells;
        const unsigned records = in.Byte() % 24;
        for (unsigned r = 0; r < records && !in.Done(); ++r) cells += SheetRecord(in, biff8);
        std::string name = "S";
        name += std::to_string(s + 1);
        list.push_back({name, s == 2 && (head & 0x40) ? 2 : 0, false, false, false, cells});
    }
    std::string stream =
        dv::test::BiffBook(list, 0, biff8, biff8 ? 1200 : 932, globals, head & 0x80 ? 0 : 0xC1);
    // Both streams, as a writer of BIFF 5 and 8 at once leaves them: the other version's
    // book of the same records, before or after.
    const unsigned streams = in.Byte();
    std::vector<std::pair<std::string, std::string>> named{{biff8 ? "Workbook" : "Book", stream}};
    if (streams & 1) {
        named.emplace_back(
            biff8 ? "Book" : "Workbook",
            dv::test::BiffBook(list, 0, !biff8, biff8 ? 1252 : 1200, "", head & 0x80 ? 0 : 0xC1));
        if (streams & 2) std::swap(named[0], named[1]);
    }
    // The compound file: its version, a small stream beside the book's (in the mini
    // stream), the book itself there where its records fit, a FAT long enough to need a
    // DIFAT.
    const unsigned shape = in.Byte();
    if (shape & 0x02) {
        // The book without the bytes its builder fills it with past its last record.
        std::string& book = named[0].second;
        const size_t end = book.rfind(std::string("\x0A\x00\x00\x00", 4));
        if (end != std::string::npos && end + 4 < 4096) book.resize(end + 4);
    }
    if (shape & 0x04) named.emplace_back("\x05SummaryInformation", in.Bytes(in.Byte() * 4));
    const int version = shape & 0x01 ? 4 : 3;
    // A DIFAT of one sector, or (version 3) of three, where a chain that loops shows.
    const bool difat = version == 3 ? shape >> 5 < 2 : shape >> 5 == 0;
    const size_t fatSectors = difat ? 110 + (shape & 0x08 && version == 3 ? 255 : 0) : 1;
    dv::test::CompoundLayout file = dv::test::BuildCompound(named, version, fatSectors);
    if (shape & 0x10) Damage(in, file);
    const auto root = fuzz::Root("dv-fuzz-xls-");
    const std::string path = (root / "book.xls").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.Bytes.data(), static_cast<std::streamsize>(file.Bytes.size()));
    }
    const dv::WorkbookCheck check = dv::CheckWorkbook(path);
    fuzz::Check(check.Sound || !check.Reason.empty(), "a binary workbook refused without a reason");
    if (!check.Sound || check.Kind != dv::FileKind::Compound || check.Copy.empty()) return 0;
    const std::filesystem::path folder = root / "own";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    std::vector<size_t> every(check.Book.Sheets.size());
    std::iota(every.begin(), every.end(), size_t{0});
    dv::ComputedBook none;
    none.Read = true;
    none.Sheets.resize(check.Book.Sheets.size());
    const bool own = dv::ReadsBiffCellsItself(check);
    const dv::OwnSheets read =
        dv::ReadBiffSheetsCsv(check, every, folder.string(), "book", {}, nullptr, own ? nullptr : &none);
    fuzz::Check(read.Read ? read.Files.size() == every.size() : !read.Reason.empty() && read.Files.empty(),
                "the program's own reading of a binary workbook failed without a reason");
    if (read.Read)
        for (const std::string& file : read.Files)
            fuzz::Check(std::filesystem::exists(file), "a sheet read was not written");
    return 0;
}
