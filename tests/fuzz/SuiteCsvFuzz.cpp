// Fuzz target of the reader of the CSV files the office suite writes (office/suite/SuiteCsv)
// and of the UTF-8 -> CP932 conversion the fast job writes its lines with. Nothing may
// crash or leak; a reader that keeps its fields' strings from record to record reads the
// records a fresh vector reads, with one quote mark per field; a text converted in pieces
// cut at ASCII bytes (as the job quotes fields) is the text converted whole; the UTF-8
// prefix is the one a reading byte by byte finds.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "office/suite/SuiteCsv.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char separator = data[0] & 1 ? '\t' : ',';
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    size_t bytewise = 0;
    dv::Utf8Reader reader;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const dv::Utf8Reader::Step step = reader.Take(static_cast<unsigned char>(bytes[i]));
        if (step == dv::Utf8Reader::Bad) break;
        if (step == dv::Utf8Reader::Char) bytewise = i + 1;
    }
    fuzz::Check(dv::Utf8Prefix(bytes) == bytewise, "a UTF-8 prefix other than the byte-wise one");

    bool wholeClean = false;
    const std::string whole = dv::Utf8ToCp932(bytes, "?", &wholeClean);
    std::string pieces;
    bool piecesClean = true;
    for (size_t from = 0; from <= bytes.size();) {
        size_t cut = from;
        while (cut < bytes.size() && static_cast<unsigned char>(bytes[cut]) >= 0x80) ++cut;
        if (cut < bytes.size()) ++cut; // the piece ends after an ASCII byte
        piecesClean =
            dv::AppendUtf8AsCp932(pieces, std::string_view(bytes).substr(from, cut - from)) && piecesClean;
        if (cut == bytes.size()) break;
        from = cut;
    }
    fuzz::Check(pieces == whole && piecesClean == wholeClean, "a text converted in pieces otherwise");

    const std::string path = (fuzz::Root("suitecsv") / "sheet.csv").string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    dv::SuiteCsvReader kept(separator), fresh(separator);
    fuzz::Check(kept.Open(path) && fresh.Open(path), "the sheet cannot be opened");
    std::vector<std::string> fields;
    std::vector<char> quoted;
    for (;;) {
        const bool more = kept.Next(fields, &quoted);
        std::vector<std::string> own;
        std::vector<char> ownQuoted;
        fuzz::Check(fresh.Next(own, &ownQuoted) == more, "a record read by one reader alone");
        if (!more) break;
        fuzz::Check(fields == own && quoted == ownQuoted, "a record read otherwise into kept strings");
        fuzz::Check(quoted.size() == fields.size(), "a quote mark missing for a field");
    }
    fuzz::Check(kept.Valid() == fresh.Valid(), "a sheet taken by one reader alone");
    return 0;
}
