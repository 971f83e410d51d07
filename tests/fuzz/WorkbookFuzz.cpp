// Fuzz target of the reading of workbook packages: the input as a file, checked as a
// user's workbook (CheckWorkbook) and proved as one of our own (ProveWorkbook). Nothing
// may crash or leak. The check reads only the parts the data needs, so what it and the
// proof share is the copy it writes: a sound package's copy unpacks whole for the proof
// and checks as the original did; and a package the proof reads whole has no part the
// check finds torn.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "office/WorkbookCheck.h"
#include "office/WorkbookProof.h"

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
    if (check.Sound && check.Kind != dv::FileKind::Zip && check.Kind != dv::FileKind::None)
        fuzz::Check(fuzz::ReadAll(check.Copy) == std::string(reinterpret_cast<const char*>(data), size),
                    "the copy of one document differs from it");
    if (proof)
        fuzz::Check(check.Reason.find("CRC") == std::string::npos,
                    "the proof read whole what the check found torn");
    return 0;
}
