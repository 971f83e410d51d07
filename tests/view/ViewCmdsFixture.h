// A loaded working file for the view-command tests: the data are written to a file of
// the test's own folder (also its work folder) and opened as a user would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/WorkStore.h"
#include "support/FakeUi.h"
#include "view/GridState.h"
#include "view/MainStore.h"

namespace dv::test {

class LoadedStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "viewcmds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        setenv("TMPDIR", dir_.c_str(), 1);
        store = std::make_unique<WorkStore>();
        MainStore() = store.get();
    }
    void TearDown() override {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Loads the lines (joined by CR LF); an empty delimiter detects it.
    void Load(const std::vector<std::string>& lines, const std::string& delimiter = "") {
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        WriteFile("data.csv", bytes);
        ASSERT_EQ(store->OpenWorkingFile(nullptr, PathOf("data.csv"), 1, delimiter), 1);
    }
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        std::string line;
        for (int r = 0; r < store->RecordCount; ++r) {
            if (!store->ReadRecord(r, line)) break;
            out.push_back(line);
        }
        return out;
    }
    void Mark(std::initializer_list<int> fields) {
        store->FieldMarks.fill(0);
        for (int f : fields) store->FieldMarks[static_cast<size_t>(f)] = 1;
    }
    void Undo() { store->UndoRedo(nullptr, 1); }

    TestApp t;
    std::unique_ptr<WorkStore> store;
    // The grid beside the store: rows shown, fields taken.
    GridState grid;

private:
    std::string dir_;
};

} // namespace dv::test
