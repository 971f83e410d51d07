// Fuzz target of the reading of workbook packages: the input as a file, checked as a
// user's workbook (CheckWorkbook) and proved as one of our own (ProveWorkbook). Nothing
// may crash or leak. The check reads only the parts the data needs, so what it and the
// proof share is the copy it writes: a sound package's copy unpacks whole for the proof
// and checks as the original did; and a package the proof reads whole has no part the
// check finds torn. A text's copy is the text decoded in the character set its bytes
// decide, a page's is UTF-8, and any other single document's copy is its bytes. The
// sheets a check tells hold the one the book opens on; the input is read as a binary
// workbook's stream too (ReadBiffSheets, and the results its formulas store,
// ReadBiffResults), whose globals a compound file rarely reaches.
// A package or binary workbook the program reads itself has every sheet read
// (ReadPackageSheets, ReadBiffSheetsCsv), which
// either reads or says why not; one the suite would compute is read as though the input
// were also the package the suite saved of it (ReadComputedCells), and its sheets then
// with those values in their places.
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "office/bridge/BiffCells.h"
#include "office/bridge/BiffResults.h"
#include "office/bridge/BiffSheets.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/package/PackageCells.h"
#include "office/suite/WorkbookProof.h"
#include "platform/Cp932.h"
#include "platform/TextDecode.h"
#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzz::Root("dv-fuzz-workbook-") / "book.xlsx").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const dv::WorkbookCheck check = dv::CheckWorkbook(path);
    const dv::WorkbookProof proof = dv::ProveWorkbook(path, {});
    if (check.Sound && check.Kind == dv::FileKind::Zip) {
        fuzz::Check(dv::ProveWorkbook(check.Copy, {}).Result != dv::WorkbookProof::PackageBroken,
                    "the checked copy does not unpack whole");
        const dv::WorkbookCheck again = dv::CheckWorkbook(check.Copy);
        fuzz::Check(again.Sound && again.SheetCells == check.SheetCells, "the checked copy checks otherwise");
    }
    fuzz::Check(check.Book.Sheets.empty() || check.Book.Active < check.Book.Sheets.size(),
                "the book opens on a sheet it does not have");
    const bool computes = check.Sound && check.Kind == dv::FileKind::Zip && !check.Copy.empty() &&
                          !check.Book.Sheets.empty() && !dv::ReadsCellsItself(check);
    if (dv::ReadsCellsItself(check) || computes) {
        const std::filesystem::path folder = fuzz::Root("dv-fuzz-workbook-") / "own";
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);
        std::vector<size_t> every(check.Book.Sheets.size());
        std::iota(every.begin(), every.end(), size_t{0});
        dv::ComputedBook values;
        if (computes) {
            values = dv::ReadComputedCells(check, path);
            fuzz::Check(values.Read ? values.Sheets.size() == check.Book.Sheets.size()
                                    : !values.Reason.empty(),
                        "the reading of what the suite computed failed without a reason");
        }
        if (!computes || values.Read) {
            const dv::OwnSheets own = dv::ReadPackageSheets(check, every, folder.string(), "book", {},
                                                            nullptr, computes ? &values : nullptr);
            fuzz::Check(own.Read ? own.Files.size() <= every.size() : !own.Reason.empty(),
                        "the program's own reading of a package failed without a reason");
        }
    }
    // A binary workbook the program reads itself has every sheet read, or says why not.
    if (dv::ReadsBiffCellsItself(check)) {
        const std::filesystem::path folder = fuzz::Root("dv-fuzz-workbook-") / "xls";
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);
        std::vector<size_t> every(check.Book.Sheets.size());
        std::iota(every.begin(), every.end(), size_t{0});
        const dv::OwnSheets own = dv::ReadBiffSheetsCsv(check, every, folder.string(), "book");
        fuzz::Check(own.Read ? own.Files.size() == every.size() : !own.Reason.empty(),
                    "the program's own reading of a binary workbook failed without a reason");
    }
    dv::BookSheets book;
    const dv::StreamRead read = [&](uint64_t at, void* out, size_t n) {
        if (at > size || n > size - at) return false;
        std::memcpy(out, data + at, n);
        return true;
    };
    const bool listed = dv::ReadBiffSheets(read, size, book);
    fuzz::Check(listed ? book.Active < book.Sheets.size() : book.Sheets.empty(),
                "the stream's sheets do not hold the one it opens on");
    // The stored results of the stream's formulas lie in its sheets, each naming a function
    // and a range the results hold; a refusal says why and keeps none.
    auto sound = [](const dv::StoredResults& stored, size_t sheets) {
        if (stored.Sheets.empty()) return true;
        if (stored.Sheets.size() != sheets || stored.Ranges.size() != sheets) return false;
        for (size_t s = 0; s < sheets; ++s)
            for (const dv::StoredResult& r : stored.Sheets[s])
                if (r.Row < 1 || r.Column < 1 || r.Function >= stored.Functions.size() ||
                    r.Range > stored.Ranges[s].size() || (r.Kind == 0 && !r.Value.empty()))
                    return false;
        return true;
    };
    dv::StoredResults stored;
    const auto refused = dv::ReadBiffResults(read, size, book, stored);
    fuzz::Check(refused ? !refused->empty() && stored.Sheets.empty() : sound(stored, book.Sheets.size()),
                "the stored results of a binary workbook's stream do not lie in its sheets");
    if (check.Stored && check.Kind == dv::FileKind::Compound)
        fuzz::Check(sound(*check.Stored, check.Book.Sheets.size()),
                    "the stored results of a binary workbook do not lie in its sheets");
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (check.Sound && check.Kind == dv::FileKind::Text) {
        dv::TextDecision text;
        text.Feed(input.data(), input.size());
        std::string decoded, copy;
        fuzz::Check(text.Finish() && dv::DecodeText(input, text.Code, decoded) &&
                        dv::DecodeText(fuzz::ReadAll(check.Copy), check.Charset, copy) && copy == decoded,
                    "the copy of a text does not decode into the text decoded in its character set");
    }
    if (check.Sound && check.Kind == dv::FileKind::Html)
        fuzz::Check(dv::IsValidUtf8(fuzz::ReadAll(check.Copy)), "the copy of a page is no UTF-8");
    if (check.Sound && (check.Kind == dv::FileKind::Compound || check.Kind == dv::FileKind::Xml))
        fuzz::Check(fuzz::ReadAll(check.Copy) == input, "the copy of one document differs from it");
    if (proof)
        fuzz::Check(check.Reason.find("CRC") == std::string::npos,
                    "the proof read whole what the check found torn");
    return 0;
}
