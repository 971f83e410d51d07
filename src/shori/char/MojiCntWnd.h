// The string-count survey window (processing 39): modeless, made once and shown and
// hidden by the main window; strings typed, dragged from the view or loaded from a
// file are counted in the data as they are added.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "view/ShoriDlgFrame.h"

class wxPropertyGrid;

namespace dv {

class CommandRegistry;

class CMojiCnt : public CShoriDlgFrame {
public:
    explicit CMojiCnt(wxWindow* parent);

    // Edit 1001 (the view's drag fills it).
    void SetTerm(const std::string& cp932);
    const std::vector<std::string>& SurveyStrings() const { return strings_; }

    void OnAddSurveyString();
    void OnLoadSurveyStrings();
    void OnSaveSurveyList();
    void OnSaveResultsCsv();
    void OnCopyResults();
    void OnClearList();
    void OnDeleteSelected();
    void OnCancelWindow();
    // What closing the window does (the main window hides it); without it the window
    // only hides itself.
    std::function<void()> Closed;

private:
    // Counts strings_[first ..] and, when that succeeds, keeps them and fills the grid.
    bool CountSurveyStrings(size_t first);
    // Drops the string at `index` and its count; later entries move up one place.
    void RemoveSurveyString(size_t index);
    void FillGrid();

    wxTextCtrl* term_ = nullptr; // 1001
    std::array<wxCheckBox*, 5> options_{};
    wxPropertyGrid* grid_ = nullptr;
    std::vector<std::string> strings_;
    std::vector<int64_t> counts_;
};

// Hands the window's maker to the main window (processing 39) and links the view's drag.
void AttachStringCountWindow(CommandRegistry& registry);

} // namespace dv
