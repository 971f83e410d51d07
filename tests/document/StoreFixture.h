// A WorkStore over a TestApp with a private work folder and a folder for the user's
// files, both inside a fresh temporary directory removed at the end. Engines' tests
// can derive from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/StringTable.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv::test {

// Everything the index gives the view: counts, lengths, widths and the index's bytes
// (for a refused open: the result and its message).
struct IndexState {
    int result = 0;
    std::string delimiter, index, message;
    std::vector<int> counts, widths;
    bool operator==(const IndexState&) const = default;
};

inline void PrintTo(const IndexState& s, std::ostream* os) {
    *os << "result " << s.result << " delimiter '" << s.delimiter << "' message '" << s.message << "' counts";
    for (int c : s.counts) *os << ' ' << c;
    *os << " widths " << s.widths.size() << " index " << s.index.size() << " bytes";
}

class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("dv-store-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "user");
        // The work folder lives in the temporary folder: each test gets its own.
        setenv("TMPDIR", (root_ / "run").c_str(), 1);
        store_ = std::make_unique<WorkStore>();
    }
    ~StoreTest() override {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    WorkStore& S() { return *store_; }
    FakeUi& Ui() { return t_.ui; }
    MemoryProfile& Prof() { return t_.profile; }
    AppState& AppObj() { return t_.app; }

    // Writes bytes to a user file and returns its path.
    std::string UserFile(const std::string& name, const std::string& bytes) {
        std::string path = (root_ / "user" / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string UserPath(const std::string& name) const { return (root_ / "user" / name).string(); }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Working() {
        if (S().WorkingFile) S().WorkingFile->Flush();
        return ReadAll(S().WorkingPath);
    }
    std::string WorkFolder() const { return WorkFolderPath(); }
    // Regular files in the work folder once the removals handed over are done.
    size_t WorkFiles() const {
        FinishFileRemovals();
        size_t n = 0;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(WorkFolder(), ec))
            if (e.is_regular_file()) ++n;
        return n;
    }
    // Opens a user's file as the program does; answers are queued first.
    int Open(const std::string& name, const std::string& bytes, std::vector<int> answers = {}) {
        for (int a : answers) Ui().QueueAnswer(a);
        return S().OpenWorkingFile(nullptr, UserFile(name, bytes), 1, "");
    }
    // Runs one processing that rewrites every record with `f`.
    template <class F> int Process(F f, int redetect = 0) {
        if (!S().BeginOutput(nullptr)) return -1;
        S().WorkingFile->Seek(0);
        std::string line;
        while (S().WorkingFile->ReadLine(line)) S().OutputFile->WriteLine(f(line));
        return S().CommitOutput(nullptr, redetect);
    }
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        std::string line;
        for (int i = 0; i < S().RecordCount; ++i) {
            EXPECT_TRUE(S().ReadRecord(i, line));
            out.push_back(line);
        }
        return out;
    }
    // True when a message ended with the table text of `id`; a failed write's (30039) may
    // end with its first line, which stands alone unless the system refused access.
    bool Shown(int id) const {
        const char* table = LoadStringById(id);
        if (!table) return false;
        const std::string text = table;
        const std::string failure = id == 30039 ? text.substr(0, text.find('\n')) : text;
        for (const auto& m : t_.ui.Messages)
            if (m.Text.ends_with(text) || m.Text.ends_with(failure)) return true;
        return false;
    }
    std::string LastMessage() const {
        return t_.ui.Messages.empty() ? std::string() : t_.ui.Messages.back().Text;
    }

    // The index state of the loaded data after an open or commit that returned `result`.
    IndexState StateOf(int result) {
        IndexState st;
        st.result = result;
        if (result != 1) {
            st.message = LastMessage();
            return st;
        }
        WorkStore& s = S();
        st.delimiter = AppObj().FieldDelimiter;
        s.IndexFile->Flush();
        st.index = ReadAll(s.IndexPath);
        st.counts = {s.RecordCount,        s.FieldCount,          s.MostFieldsRecord,  s.FewestFields,
                     s.FewestFieldsRecord, s.LongestLine,         s.LongestLineRecord, s.ShortestLine,
                     s.ShortestLineRecord, s.MeasuredLongestLine, s.TotalFieldWidth};
        st.widths.assign(s.FieldWidths.begin(), s.FieldWidths.end());
        return st;
    }
    // The state of the loaded data's file indexed afresh by a new store, with the
    // current delimiter (the loaded data are closed).
    IndexState FreshStateOfWorkingFile() {
        const std::string copy = UserPath("fresh.csv");
        S().WorkingFile->Flush();
        std::filesystem::copy_file(S().WorkingPath, copy, std::filesystem::copy_options::overwrite_existing);
        return FreshStateOf(copy);
    }
    // The state of `path` opened by a new store with the current delimiter.
    IndexState FreshStateOf(const std::string& path) {
        const std::string delimiter = AppObj().FieldDelimiter;
        store_ = std::make_unique<WorkStore>();
        t_.ui.Messages.clear();
        return StateOf(S().OpenWorkingFile(nullptr, path, 0, delimiter));
    }

    TestApp t_;
    std::filesystem::path root_;
    std::unique_ptr<WorkStore> store_;
};

} // namespace dv::test
