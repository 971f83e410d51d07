// Whether a message names fields and records by the numbers the user sees (1-based):
// shared by the walk of every processing, which holds each message of a run to the
// fields and records it was started on, and by the rule's own test.
#pragma once

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace dv::test {

// What a run was started on, as the user sees it: the fields marked or shown by the
// dialog's spins (1-based), the data's counts, and the target records (1-based, First 0
// when none are named).
struct SeenNumbers {
    std::set<int> Fields;
    int FieldCount = 0, RecordCount = 0;
    int First = 0, Last = 0;
};

namespace numbers_seen_detail {

inline std::vector<int> Numbers(const std::string& list) {
    std::vector<int> out;
    const std::regex one(R"((\d+)(?:\s*(?:～|~|-)\s*(\d+))?)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), one); it != std::sregex_iterator(); ++it) {
        const int a = std::stoi((*it)[1]);
        const int b = (*it)[2].matched ? std::stoi((*it)[2]) : a;
        for (int n = a; n <= b && n - a < 1000; ++n) out.push_back(n);
    }
    return out;
}

inline std::vector<int> Matches(const std::string& text, const char* pattern) {
    std::vector<int> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        for (size_t g = 1; g < it->size(); ++g)
            if ((*it)[g].matched) out.push_back(std::stoi((*it)[g]));
    return out;
}

inline std::string List(const std::set<int>& numbers) {
    std::string s;
    for (int n : numbers) s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

} // namespace numbers_seen_detail

// The first number of `text` that is not one the user sees: "" when there is none.
inline std::string NumbersSeenFault(const std::string& text, const SeenNumbers& seen) {
    using namespace numbers_seen_detail;
    const std::string rule =
        "a message names fields and records by the numbers the user sees (1-based), and \"" + text +
        "\" names ";
    const std::string fields =
        seen.Fields.empty() ? std::string() : " (the run's fields are " + List(seen.Fields) + ")";
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(対象フィールド\s*[:：]\s*([\d ,、～~-]+))")))
        for (int n : Numbers(m[1]))
            if (n < 1 || n > seen.FieldCount || (!seen.Fields.empty() && !seen.Fields.count(n)))
                return rule + "field " + std::to_string(n) + " as a target" + fields;
    for (
        int n : Matches(
            text,
            R"(第\s*(\d+)\s*フィールド|フィールド\s*(\d+)(?!\d|件|個|つ)|(\d+)\s*フィールド目|(\d+)\s*番目のフィールド)"))
        if (n < 1 || n > seen.FieldCount || (!seen.Fields.empty() && !seen.Fields.count(n)))
            return rule + "field " + std::to_string(n) + fields;
    if (std::regex_search(text, m, std::regex(R"(対象レコード\s*[:：]\s*(\d+)\s*(?:～|~)\s*(\d+))"))) {
        const int a = std::stoi(m[1]), b = std::stoi(m[2]);
        if (a < 1 || b > seen.RecordCount || a > b || (seen.First > 0 && (a != seen.First || b != seen.Last)))
            return rule + "records " + std::to_string(a) + " ～ " + std::to_string(b) + " as its targets (" +
                   (seen.First > 0
                        ? "records " + std::to_string(seen.First) + " ～ " + std::to_string(seen.Last)
                        : "of " + std::to_string(seen.RecordCount) + " records") +
                   ")";
    }
    for (int n : Matches(text, R"(第\s*(\d+)\s*レコード|(\d+)\s*レコード目|(\d+)\s*行目)"))
        if (n < 1 || n > seen.RecordCount)
            return rule + "record " + std::to_string(n) + " (of " + std::to_string(seen.RecordCount) + ")";
    return {};
}

} // namespace dv::test
