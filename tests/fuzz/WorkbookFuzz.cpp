// Fuzz target of the reading of workbook packages: the input as a file, checked as a
// user's workbook (CheckWorkbook) and proved as one of our own (ProveWorkbook). Nothing
// may crash or leak, and both read the same bytes alike: a package whose every part
// unpacks for the check unpacks for the proof, and a package the proof reads whole has
// no part the check finds torn.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "office/WorkbookCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzz::Root("dv-fuzz-workbook-") / "book.xlsx").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const dv::WorkbookCheck check = dv::CheckWorkbook(path);
    const dv::WorkbookProof proof = dv::ProveWorkbook(path, {});
    const std::string bytes(reinterpret_cast<const char*>(data), std::min<size_t>(size, 4));
    const bool package = bytes == std::string("PK\x03\x04", 4) || bytes == std::string("PK\x05\x06", 4);
    if (package && check.Sound)
        fuzz::Check(proof.Result != dv::WorkbookProof::PackageBroken || dv::WorkbookParts(path).empty(),
                    "the check unpacked every part, the proof did not");
    if (proof)
        fuzz::Check(check.Reason.find("CRC") == std::string::npos,
                    "the proof read whole what the check found torn");
    return 0;
}
