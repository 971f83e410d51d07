// The parts of `test-data`: each part is one test-data processing run as the program
// runs it (begin, worker, commit, re-index; undone after each run) against a peer
// program doing the same on the same file in the same run. A part is added by a
// TestDataRegistration in any benchmark source; the parts run in Order.
#pragma once

#include <functional>
#include <string>

namespace dv {
class AppState;
class WorkStore;
} // namespace dv

namespace bench {

struct TestDataPart {
    int Order = 0;
    std::string Name; // a short description for the result line
    // Our processing on the loaded store; 1 when it was committed.
    std::function<int(dv::AppState& app, dv::WorkStore& store)> Ours;
    // The peer: the shell command that reads `in` and writes `out`.
    std::string PeerName; // "python3", "mawk": also checked to be there before the run
    std::function<std::string(const std::string& in, const std::string& out)> Peer;
    // Whether both write the same bytes (not for random values): compared after the first run.
    bool SameOutput = false;
};

// Data of a part's own: the file it runs on in place of the gen-csv file, written by
// Write (1 when written) once for all parts of the same Name.
struct TestDataSource {
    std::string Name;
    std::function<int(dv::AppState& app, const std::string& path)> Write;
};

struct TestDataRegistration {
    explicit TestDataRegistration(TestDataPart part, TestDataSource source = {});
};

// A script of bench/test-data run by python3 on in and out.
std::string PythonPeer(const std::string& script, const std::string& in, const std::string& out);

} // namespace bench
