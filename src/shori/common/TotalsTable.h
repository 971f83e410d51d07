// The key table of the summaries (field totals, key totals): per target record its key
// texts and its numbers, sorted by the texts and handed back in that order so that one
// pass groups them.
//
// It is the sort commands' KeySort: the texts become the components of one encoded key
// (SortKeyEncoder::AppendText), whose plain byte order compares them one after another
// as unsigned bytes, a text that is a prefix of another first and the first differing
// text deciding; a descending table inverts that order for every text. Texts are kept
// whole, so different texts never compare equal. The numbers ride along as the
// entries' payload, outside the order. The table holds the key bytes and a few words
// per record, and beyond its memory budget writes sorted runs to the work folder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"
#include "shori/common/KeySort.h"

namespace dv {

class WorkStore;

// One record as the table hands it back.
struct TotalsEntry {
    static constexpr int MaxTexts = 5;
    static constexpr int MaxNumbers = 5;
    int64_t Offset = 0; // the record's byte offset in the working file
    // The texts, valid until the next Next.
    std::array<std::string_view, MaxTexts> Texts{};
    std::array<double, MaxNumbers> Numbers{};
    std::string Buffer; // texts that had to be decoded
};

class TotalsTable {
public:
    // `texts` (1..5) texts and `numbers` (0..5) numbers per record.
    TotalsTable(int texts, int numbers, bool descending, KeySort::Options options = {});

    // Fills the texts and numbers of one record line; unused numbers stay 0.
    using CutRecord = std::function<void(std::string_view line, std::string_view* texts, double* numbers)>;
    // Adds the target records of `range` (clamped to the data), read from the working
    // file from the range's first record; the progress advances over them. False when
    // the working file cannot be read (ReadFailed) or a run cannot be written (Failed).
    bool AddRecords(WorkStore& store, RecordRange range, const CutRecord& cut);

    bool Add(int64_t offset, const std::string_view* texts, const double* numbers);
    // Sorts; false when a run cannot be written or read.
    bool Finish();
    // The next record in order; false after the last one (or on a failed run: Failed).
    bool Next(TotalsEntry& entry);

    // The message of a failure: a run file's path, the system's reason and 30039, or the
    // working file's path and 30003. Returns false.
    bool ReportFailure(UiOwner owner, const WorkStore& store) const;

    int64_t Count() const { return table_.Count(); }
    bool ReadFailed() const { return readFailed_; }
    bool Failed() const { return table_.Failed(); }
    const std::string& FailedPath() const { return table_.FailedPath(); }
    const std::string& FailedReason() const { return table_.FailedReason(); }

private:
    static KeySort::Options WithPayload(KeySort::Options options, int numbers);

    int texts_;
    int numbers_;
    bool descending_;
    bool readFailed_ = false;
    KeySort table_;
    SortKeyEncoder encoder_;
};

} // namespace dv
