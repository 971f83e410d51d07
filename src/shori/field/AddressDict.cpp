/*
 * Reads the address dictionary in two passes over one open stream and builds the tables that
 * address searches use. The counting pass finds how many city lines there are and how many postal
 * lines fall in each prefecture; the caller sizes the lists from those counts, and the loading
 * pass then fills them by index. Loading ends by indexing the municipality names, so prefix
 * lookups probe a hash map by name length instead of scanning entries. LoadAddressTables runs
 * these steps in order and turns failures into messages and a null result.
 */
#include "shori/field/AddressDict.h"

#include <algorithm>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/TextStream.h"
#include "platform/FileStatus.h"

namespace dv {

namespace {

// Positions the file at byte 1,397 and reads the line there: true when it is "[CITY]".
bool ReadCityLine(TextStream& file) {
    // On success the stream stands just after the "[CITY]" line, where both passes go on reading.
    // The seek is absolute, so the loading pass can start over on the stream that the counting
    // pass read to its end.
    std::string_view line;
    int64_t length = 0;
    return file.Size() > AddressHeaderBytes && file.Seek(AddressHeaderBytes) &&
           file.ReadLineView(line, length) && line == "[CITY]";
}

// The bytes [from, from + count) of a line, fewer (or none) where the line ends first.
std::string_view LineBytes(std::string_view line, size_t from, size_t count = std::string_view::npos) {
    // substr throws when it starts beyond the end, so short lines are caught here and yield an
    // empty view.
    return from >= line.size() ? std::string_view() : line.substr(from, count);
}

// The prefecture number of a postal line: bytes 7-8 as a decimal number, leading blanks
// skipped, stopping at the first non-digit; 0 without a digit.
int PrefectureNumber(std::string_view line) {
    // For "1000001" followed by "13101" the two bytes are "13", giving 13. A line of seven bytes
    // or fewer gives 0, which the callers skip.
    const std::string_view b = LineBytes(line, 7, 2);
    size_t i = 0;
    while (i < b.size() && (b[i] == ' ' || (b[i] >= '\t' && b[i] <= '\r'))) ++i;
    int n = 0;
    for (; i < b.size() && b[i] >= '0' && b[i] <= '9'; ++i) n = n * 10 + (b[i] - '0');
    return n;
}

} // namespace

// The loop condition consumes the "[POST]" line without counting it. If that line is absent, the
// rest of the file counts as city lines and the prefecture counts stay 0. A failed read also gives
// 0, so a truncated count is not used to size the tables.
int ReadAddressDictionaryIndex(TextStream& file, int& cityCount, AddressCounts& counts) {
    counts.fill(0);
    cityCount = 0;
    if (!ReadCityLine(file)) return 0;
    std::string_view line;
    int64_t length = 0;
    while (file.ReadLineView(line, length) && line != "[POST]") ++cityCount;
    while (file.ReadLineView(line, length)) {
        const int n = PrefectureNumber(line);
        if (n >= 1 && n <= AddressPrefectureCount) ++counts[n - 1];
    }
    return file.Failed() ? 0 : 1;
}

// Precondition: PostalCodes, CityIds and Towns of prefecture p already have counts[p] elements,
// since the entries are assigned by index and not appended.
int LoadAddressDictionary(TextStream& file, int cityCount, const AddressCounts& counts,
                          AddressTables& tables) {
    if (!ReadCityLine(file)) return 0;
    tables.Counts = counts;
    tables.Names.clear();

    // A name stands once in Names; a code maps to the name of its first city line.
    std::unordered_map<std::string, int32_t> nameIds;
    // Gives the number of a name, appending it to Names on first sight. The size of Names is read
    // before the append, so the number equals the index the name receives.
    auto nameId = [&](std::string_view name) {
        const auto [it, added] =
            nameIds.try_emplace(std::string(name), static_cast<int32_t>(tables.Names.size()));
        if (added) tables.Names.emplace_back(name);
        return it->second;
    };
    std::unordered_map<std::string, int32_t> cityOfCode;
    std::string_view line;
    int64_t length = 0;
    // With cityCount taken from the counting pass, the loop stops before reading "[POST]". The
    // next loop then reads it as a postal line, where its six bytes give prefecture 0 and it is
    // skipped. For a repeated code try_emplace keeps the first name, though the later name still
    // enters Names.
    for (int i = 0; i < cityCount && file.ReadLineView(line, length) && line != "[POST]"; ++i)
        cityOfCode.try_emplace(std::string(LineBytes(line, 0, 5)), nameId(LineBytes(line, 5)));

    AddressCounts filled{};
    std::string code;
    while (file.ReadLineView(line, length)) {
        const int n = PrefectureNumber(line);
        if (n < 1 || n > AddressPrefectureCount) continue;
        const int p = n - 1;
        // Surplus lines are dropped; without this test the index below would go negative and wrap
        // when cast to size_t.
        if (filled[p] >= counts[p]) continue;
        // With counts[p] = 3, successive lines go to entries 2, 1 and 0, so the last line in the
        // file is found first by a search.
        const size_t k = static_cast<size_t>(counts[p] - filled[p] - 1);
        tables.PostalCodes[p][k] = LineBytes(line, 0, 7);
        code = LineBytes(line, 7, 5);
        const auto city = cityOfCode.find(code);
        tables.CityIds[p][k] = city != cityOfCode.end() ? city->second : nameId(code);
        tables.Towns[p][k] = LineBytes(line, 12);
        // Since filling runs downwards, a shortfall leaves the low indices open: with counts[p] =
        // 5 and filled[p] = 3, entries 0 and 1 are the unfilled ones.
        ++filled[p];
    }
    // Entries the lines did not reach (a file changed between the passes) stay empty.
    for (int p = 0; p < AddressPrefectureCount; ++p)
        for (int k = 0; k < counts[p] - filled[p]; ++k)
            tables.CityIds[p][static_cast<size_t>(k)] = nameId("");
    // Must come after the last nameId call: the index holds views into the strings of Names, and a
    // growing vector would move them.
    tables.BuildNameIndex();
    return 1;
}

// Rebuilds the index from Names and CityIds. The map keys are views, so Names must stay unchanged
// for as long as the index is used.
void AddressTables::BuildNameIndex() {
    const size_t names = Names.size();
    nameIds_.clear();
    nameLengths_.clear();
    for (size_t i = 0; i < names; ++i) {
        nameIds_.emplace(Names[i], static_cast<int32_t>(i));
        nameLengths_.push_back(Names[i].size());
    }
    // Sorting comes first because unique removes only adjacent duplicates, and the prefix search
    // relies on ascending lengths.
    std::sort(nameLengths_.begin(), nameLengths_.end());
    nameLengths_.erase(std::unique(nameLengths_.begin(), nameLengths_.end()), nameLengths_.end());

    firstPrefecture_.assign(names, -1);
    // One flat table with a row of names per prefecture: with 1,000 names, name 5 of prefecture
    // index 12 is at 12,005.
    firstEntry_.assign(names * AddressPrefectureCount, -1);
    for (int p = 0; p < AddressPrefectureCount; ++p) {
        const std::vector<int32_t>& ids = CityIds[p];
        for (int k = 0; k < static_cast<int>(ids.size()); ++k) {
            const size_t id = static_cast<size_t>(ids[k]);
            // Prefectures and entries are visited in ascending order, so the first value stored is
            // the lowest and later ones must not replace it.
            if (firstPrefecture_[id] < 0) firstPrefecture_[id] = p;
            int& first = firstEntry_[static_cast<size_t>(p) * names + id];
            if (first < 0) first = k;
        }
    }
}

// Calls f with the number of each name that text starts with, one hash lookup per distinct length.
// With lengths 6, 8 and 10 and a text of 9 bytes, it probes the first 6 and 8 bytes and stops at
// 10. An empty name has length 0 and matches any text.
template <class F> void AddressTables::ForEachNamePrefix(std::string_view text, F&& f) const {
    for (const size_t length : nameLengths_) {
        if (length > text.size()) break;
        const auto it = nameIds_.find(text.substr(0, length));
        if (it != nameIds_.end()) f(static_cast<size_t>(it->second));
    }
}

int AddressTables::FirstPrefectureOfNamePrefix(std::string_view text) const {
    int best = -1;
    ForEachNamePrefix(text, [&](size_t id) {
        // Several names can be prefixes of one text, so the lowest prefecture among them is kept.
        // A name from a city line that no entry uses has -1 and is passed over.
        const int p = firstPrefecture_[id];
        if (p >= 0 && (best < 0 || p < best)) best = p;
    });
    return best;
}

// p must be 0 to 46; it selects the row of firstEntry_ without a check.
int AddressTables::FirstEntryOfNamePrefix(int p, std::string_view text) const {
    int best = -1;
    const size_t names = Names.size();
    ForEachNamePrefix(text, [&](size_t id) {
        const int k = firstEntry_[static_cast<size_t>(p) * names + id];
        if (k >= 0 && (best < 0 || k < best)) best = k;
    });
    return best;
}

std::unique_ptr<AddressTables> LoadAddressTables(UiOwner owner, const std::function<void()>& afterCount) {
    const std::string path = App().ProgramFolder + AddressDictionaryName;
    if (!GetEntryStatus(path).Exists()) {
        MessageBoxById(owner, std::string(AddressDictionaryName) + "\n", 30328, mb::IconInformation);
        return nullptr;
    }
    std::unique_ptr<TextStream> file = TextStream::Open(path, TextStream::Mode::Read);
    if (!file) {
        MessageBoxById(owner, path + "\n", 30003, mb::IconError);
        return nullptr;
    }
    int cityCount = 0;
    AddressCounts counts{};
    if (!ReadAddressDictionaryIndex(*file, cityCount, counts)) {
        MessageBoxById(owner, "住所データの", 30050, mb::IconError);
        return nullptr;
    }
    // Runs outside the try block and only after a successful count, so an exception from the
    // callback reaches the caller instead of becoming the out-of-memory message.
    if (afterCount) afterCount();
    try {
        auto tables = std::make_unique<AddressTables>();
        for (int p = 0; p < AddressPrefectureCount; ++p) {
            // The three lists of a prefecture get equal lengths, so one index k addresses the same
            // entry in each.
            tables->PostalCodes[p].resize(static_cast<size_t>(counts[p]));
            tables->CityIds[p].resize(static_cast<size_t>(counts[p]));
            tables->Towns[p].resize(static_cast<size_t>(counts[p]));
        }
        if (!LoadAddressDictionary(*file, cityCount, counts, *tables)) {
            MessageBoxById(owner, "", 30001, mb::IconError);
            return nullptr;
        }
        // A read that failed part way would leave entries empty: report it as a failed read.
        if (file->Failed()) {
            MessageBoxById(owner, "住所データの", 30050, mb::IconError);
            return nullptr;
        }
        return tables;
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::IconError);
        return nullptr;
    }
}

} // namespace dv
