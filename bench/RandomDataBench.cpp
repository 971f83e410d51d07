// The random data parts of `test-data`: numbers and names put right of field 2, each run
// as the program runs it (the values of all records made first, then one pass over the
// file), against mawk putting values drawn with its rand() into a new field after field 2.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Bench.h"
#include "TestData.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "shori/field/MakeRand.h"
#include "shori/field/RandomNames.h"
#include "view/FieldRewrite.h"

namespace bench {
namespace {

int RandomValuesRightOfField2(dv::WorkStore& store, const dv::MakeRandOptions& options) {
    dv::MakeRandOptions o = options;
    o.SelField = 1;
    o.MakeField = 2;
    dv::OrderedTextList values;
    if (dv::MakeRandomValues(o, store.RecordCount, values, nullptr) != 1) return 0;
    return dv::RunFieldsProcessing(store, nullptr,
                                   [&] { return dv::MergeRandomValues(store, nullptr, o, values); });
}

int Numbers(dv::AppState&, dv::WorkStore& store) {
    dv::MakeRandOptions o;
    o.MakeData = dv::RandNumbers; // 20 .. 90, the defaults
    return RandomValuesRightOfField2(store, o);
}

int Names(dv::AppState&, dv::WorkStore& store) {
    dv::MakeRandOptions o;
    o.MakeData = dv::RandNames;
    o.Seibetu = 2;
    o.SepaName = 1;
    o.AddRubi = 1;
    return RandomValuesRightOfField2(store, o);
}

std::string MawkInsert(const std::string& program, const std::string& in, const std::string& out) {
    return "mawk -F, " + ShellQuote(program) + " " + ShellQuote(in) + " > " + ShellQuote(out);
}

// The peer of the names: the same tables as mawk arrays, a surname and a given name
// drawn per record, name and reading joined by a full-width blank.
std::string NamesProgram() {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / "dravelton-test-data-names.awk").string();
    std::ofstream awk(path, std::ios::binary);
    auto table = [&awk](const char* name, const std::vector<dv::NameRow>& rows, size_t first) {
        for (size_t i = 0; i < rows.size(); ++i)
            awk << name << "[" << first + i << "]=\"" << rows[i].Name << "\";" << name << "r[" << first + i
                << "]=\"" << rows[i].Reading << "\"\n";
    };
    awk << "BEGIN{OFS=\",\";srand()\n";
    table("s", dv::RandomSurnameTable(), 0);
    table("g", dv::RandomMaleNameTable(), 0);
    table("g", dv::RandomFemaleNameTable(), dv::RandomMaleNameTable().size());
    const std::string blank = "\x81\x40"; // "　"
    awk << "}\n{r=int(rand()*200);k=int(rand()*250);$2=$2 OFS s[r] \"" << blank << "\" g[k] OFS sr[r] \""
        << blank << "\" gr[k];print}\n";
    return path;
}

TestDataRegistration numbers({20, "random numbers 20-90, after field 2", Numbers, "mawk",
                              [](const std::string& in, const std::string& out) {
                                  return MawkInsert(
                                      "BEGIN{OFS=\",\";srand()}{$2=$2 OFS int(20+rand()*71);print}", in, out);
                              },
                              false});
TestDataRegistration names({21, "random names, readings, after field 2", Names, "mawk",
                            [](const std::string& in, const std::string& out) {
                                return "mawk -F, -f " + ShellQuote(NamesProgram()) + " " + ShellQuote(in) +
                                       " > " + ShellQuote(out);
                            },
                            false});

} // namespace
} // namespace bench
