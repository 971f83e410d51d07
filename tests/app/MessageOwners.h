// Whose a message of the string table is: the processings whose own sources (the engines
// of their row in the map's table, the sources of their dialog class) use its number,
// unless a shared source (any other under src/, or res/strings/common.inc) uses it too.
// The walk of every processing holds each message a run shows against its own.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MapRows.h"

namespace dv::test {

class MessageOwners {
public:
    // The messages a processing writes itself that end as a text of the table does, by
    // processing and that text's number.
    static inline const std::set<std::pair<int, int>> kOwnTexts = {
        {22, 30907}, // "N 件のレコードを削除しました", not 「削除しました」 of processing 36
    };
    // The messages several processings show from their own sources, each for its reason.
    static inline const std::map<int, const char*> kSharedNumbers = {
        {30066, "every replacement ends with its count of replacements"},
        {30097, "the view's processings ask before they run"},
        {30132, "old to new kanji forms asks its way, from the view and from its own command"},
        {30335, "the shuffles ask whether the records' combinations stay"},
    };

    // `src`: the source tree's src/, `docs`: its docs/, `res`: its res/; `dialogs`: each
    // processing with a window and its dialog class.
    MessageOwners(const std::string& src, const std::string& docs, const std::string& res,
                  const std::map<int, std::string>& dialogs) {
        namespace fs = std::filesystem;
        ReadTexts(res + "/strings");
        std::map<std::string, std::string> sources; // path under src/ to text
        for (const auto& entry : fs::recursive_directory_iterator(src))
            if (entry.is_regular_file())
                sources[fs::relative(entry.path(), src).generic_string()] = TextOf(entry.path().string());
        // The own files of each processing.
        std::map<int, std::set<std::string>> files;
        for (const auto& [number, engines] : test::MapEngines(docs + "/ARCHITECTURE.md"))
            for (const std::string& e : engines)
                for (const char* ext : {".h", ".cpp"})
                    if (sources.count(e + ext)) files[number].insert(e + ext);
        for (const auto& [number, cls] : dialogs)
            for (const auto& [path, text] : sources)
                if (path.ends_with(".cpp") && DefinesMembers(text, cls + "::")) {
                    files[number].insert(path);
                    const std::string header = path.substr(0, path.size() - 4) + ".h";
                    if (sources.count(header)) files[number].insert(header);
                }
        std::set<std::string> own;
        for (const auto& [number, f] : files) own.insert(f.begin(), f.end());
        for (const auto& [path, text] : sources)
            if (!own.count(path)) Numbers(text, shared_);
        Numbers(TextOf(res + "/strings/common.inc"), shared_);
        for (const auto& [number, f] : files)
            for (const std::string& path : f) Numbers(sources[path], uses_[number]);
    }

    // "" when a message of processing `number` reading `shown` is its own or a shared
    // one, else which number it shows and whose that is. A message is the prefix its
    // code gives and the text of its number: it ends in that text.
    std::string Fault(int number, const std::string& shown) const {
        // The longest text of the table the message holds, and every number with that text.
        size_t longest = 0;
        std::vector<int> candidates;
        for (const auto& [n, text] : texts_) {
            if (text.size() < longest || !shown.ends_with(text)) continue;
            if (text.size() > longest) candidates.clear();
            longest = text.size();
            candidates.push_back(n);
        }
        if (candidates.empty() || (candidates.size() == 1 && kOwnTexts.count({number, candidates.front()})))
            return {};
        // A message the record gives this processing is its own: another that takes it is
        // told by RecordedFaults, as the one that took it.
        for (int n : candidates)
            if (const auto owners = Recorded().find(n);
                owners != Recorded().end() && owners->second.count(number % 1000))
                return {};
        // A shared text, or the processing's own one that no other processing's sources use
        // but those it shares with its reason.
        const auto mine = uses_.find(number);
        for (int n : candidates) {
            if (shared_.count(n)) return {};
            if (mine == uses_.end() || !mine->second.count(n)) continue;
            const std::set<int> others = OthersUsing(n, number);
            if (others.empty() || kSharedNumbers.count(n)) return {};
        }
        std::string whose, of;
        std::set<int> owners;
        for (int n : candidates) {
            whose += " " + std::to_string(n);
            const std::set<int> others = OthersUsing(n, number);
            owners.insert(others.begin(), others.end());
        }
        for (int p : owners) of += " " + std::to_string(p);
        return "it shows message" + whose + " \"" + shown + "\", which is processing" +
               (of.empty() ? std::string(" (none)") : of) +
               "'s (its sources use it): give the message a number of its own, or list a deliberate share in "
               "kSharedNumbers with its reason";
    }

    // The processings whose own sources use each message (a variant counted as its base),
    // by number, as the record tests/app/MessageOwners.inc keeps them: the messages of
    // the common sources and those kSharedNumbers lists are not in it. A processing that
    // takes a message of others is the one told, not the owners.
    static const std::map<int, std::set<int>>& Recorded() {
        static const std::map<int, std::set<int>> record = {
#include "MessageOwners.inc"
        };
        return record;
    }

    // The same from the sources as they stand.
    std::map<int, std::set<int>> Users() const {
        std::map<int, std::set<int>> users;
        for (const auto& [p, used] : uses_)
            for (int n : used)
                if (!shared_.count(n) && !kSharedNumbers.count(n)) users[n].insert(p % 1000);
        return users;
    }

    // The faults of the sources against the record, each naming first the processing that
    // broke it: one whose sources take a message of others (the one that took it, not
    // the owners), a message the record lacks, a row no longer true.
    std::vector<std::string> RecordedFaults() const {
        std::vector<std::string> faults;
        const std::string record = " (tests/app/MessageOwners.inc)";
        const auto list = [](const std::set<int>& numbers) {
            std::string text;
            for (int p : numbers) text += (text.empty() ? "" : ", ") + std::to_string(p);
            return text;
        };
        const auto row = [&list](int n, const std::set<int>& who) {
            return "{" + std::to_string(n) + ", {" + list(who) + "}},";
        };
        const std::map<int, std::set<int>> users = Users();
        for (const auto& [n, who] : users) {
            const auto owners = Recorded().find(n);
            if (owners == Recorded().end()) {
                faults.push_back("processing " + list(who) + ": its sources use message " +
                                 std::to_string(n) + ", which the record does not list: write " +
                                 row(n, who) + record);
                continue;
            }
            bool taken = false;
            for (int p : who)
                if (!owners->second.count(p)) {
                    taken = true;
                    faults.push_back("processing " + std::to_string(p) + ": its sources use message " +
                                     std::to_string(n) + ", which is processing " + list(owners->second) +
                                     "'s" + record + ": give processing " + std::to_string(p) +
                                     "'s message a number of its own, or list a deliberate share in "
                                     "kSharedNumbers with its reason");
                }
            if (!taken && who != owners->second)
                faults.push_back("processing " + list(owners->second) + ": the record gives it message " +
                                 std::to_string(n) + ", which only processing " + list(who) +
                                 "'s sources use now: write " + row(n, who) + record);
        }
        for (const auto& [n, who] : Recorded())
            if (!users.count(n))
                faults.push_back("processing " + list(who) + ": the record gives it message " +
                                 std::to_string(n) +
                                 ", which no processing's own sources use now: take the row out" + record);
        return faults;
    }

    // The text of each message number (two characters or more).
    const std::map<int, std::string>& Texts() const {
        return texts_;
    }

    // The processings but `but` whose own sources use message `n`.
    std::set<int> OthersUsing(int n, int but) const {
        std::set<int> others;
        for (const auto& [p, used] : uses_)
            if (p % 1000 != but % 1000 && used.count(n)) others.insert(p); // a variant shares its base's
        return others;
    }

private:
    static std::string TextOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool DefinesMembers(const std::string& text, const std::string& member) {
        for (size_t at = text.find(member); at != std::string::npos; at = text.find(member, at + 1))
            if (at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                return true;
        return false;
    }
    static void Numbers(const std::string& text, std::set<int>& into) {
        static const std::regex number(R"(\b(30\d\d\d)\b)");
        for (std::sregex_iterator m(text.begin(), text.end(), number), end; m != end; ++m)
            into.insert(std::stoi((*m)[1]));
    }
    // The texts S(number, "text") of every strings file, their escapes read.
    void ReadTexts(const std::string& folder) {
        const std::regex entry(R"re(^S\((\d+), "(.*)"\)\s*$)re");
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(file.path());
            std::smatch m;
            for (std::string line; std::getline(in, line);) {
                if (!std::regex_match(line, m, entry)) continue;
                std::string text;
                const std::string raw = m[2];
                for (size_t i = 0; i < raw.size(); ++i) {
                    if (raw[i] == '\\' && i + 1 < raw.size()) {
                        const char c = raw[++i];
                        text.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
                    } else {
                        text.push_back(raw[i]);
                    }
                }
                if (text.size() >= 6) texts_[std::stoi(m[1])] = text; // two characters or more
            }
        }
    }

    std::map<int, std::string> texts_;
    std::set<int> shared_;
    std::map<int, std::set<int>> uses_;
};

} // namespace dv::test
