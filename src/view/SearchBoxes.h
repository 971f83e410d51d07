// The two search-term boxes of the shell and their histories, as the search commands
// reach them. The shell's boxes register themselves while they live (the last made
// wins); without any, the terms are empty and nothing is kept.
#pragma once

#include <string>

namespace dv {

class SearchBoxes {
public:
    // Registers these boxes as the ones the search commands use.
    SearchBoxes();
    // The boxes registered before, when alive, become the ones used again.
    virtual ~SearchBoxes();
    SearchBoxes(const SearchBoxes&) = delete;
    SearchBoxes& operator=(const SearchBoxes&) = delete;

    // Text of box 0 or 1 (CP932).
    virtual std::string GetSearchTerm(int /*box*/) { return {}; }
    virtual void SetSearchTerm(int /*box*/, const std::string& /*term*/) {}
    // Keeps a term in the box's stored history, and fills the boxes' lists from it.
    virtual void AddSearchHistory(int /*box*/, const std::string& /*term*/) {}
    virtual void LoadSearchHistory() {}
    // Brings the boxes into sight (the shell's page that holds them).
    virtual void ShowSearchBoxes() {}
};

// The boxes registered last and alive; boxes that do nothing when none are.
SearchBoxes& ShellSearchBoxes();

} // namespace dv
