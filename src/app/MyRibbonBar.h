// The ribbon: eight categories of command buttons, the processing list, the two
// search-term boxes with their histories and the thirteen colour buttons.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/artprov.h>
#include <wx/ribbon/bar.h>

#include "common/AppState.h"

class CProcessingCombo;
class wxComboBox;
class wxPopupTransientWindow;
class wxRibbonButtonBar;
class wxRibbonButtonBarEvent;
class wxRibbonToolBar;
class wxRibbonToolBarEvent;

// One colour button of the "表示" panel, tied to one grid colour.
struct RibbonColourButton {
    int Id;
    const char* Caption;
    dv::Colour dv::AppState::*Member;
    wxRibbonToolBar* Bar = nullptr;
    dv::Colour Current = 0;
};

class CMyRibbonBar : public wxRibbonBar {
public:
    // Categories in the ribbon's own order; "Last"/"Category" is an index into it.
    static constexpr int CategoryCount = 8;
    static const char* const CategoryNames[CategoryCount];
    // The panels of the processings' buttons, each on the page of its category, in the
    // order they stand there. A row of the processing table names one of them, or no
    // panel on the "ファイル" page (its buttons stand beside the file commands).
    struct ProcessingPanel {
        const char* Category;
        const char* Name;
    };
    static const ProcessingPanel ProcessingPanels[7];

    explicit CMyRibbonBar(wxWindow* parent);
    ~CMyRibbonBar() override;

    // Label colours of a look: tabs, panels and buttons in `text`, disabled buttons grey.
    void ApplyLabelColours(const wxColour& text);

    // Builds the categories, panels and buttons (the ribbon definition).
    void LoadDefinition();
    // Finds the colour buttons and search boxes, fills the histories, restores the
    // active category. False (after message 30077 when there is no category) fails
    // the frame's creation.
    bool SetupRibbonBar();
    void ShowAllRibbonCategories(bool show);
    bool ActivateRibbonCategory(const std::string& prefixUtf8);
    void LoadSearchHistory();
    void AddSearchHistory(int box, const std::string& term);
    // Stores the active category ("Last"/"Category").
    void StoreActiveCategory();

    // Sets the enabled and pressed state of every command button; `query` answers
    // for a command id (enabled, checked).
    using StateQuery = std::function<std::pair<bool, bool>(int id)>;
    void UpdateCommandStates(const StateQuery& query);
    // The ids of every command button (for tests and the frame's routing).
    std::vector<int> CommandIds() const;
    bool IsButtonEnabled(int id) const;
    // The command ids listed under goal-phrase group button `groupId`.
    std::vector<int> GroupCommands(int groupId) const;
    // The drop-down menu of a goal-phrase group button; false for other ids.
    bool FillGroupMenu(int groupId, wxMenu& menu);
    // The id of a drop-down menu item for a command (menus take ids below 0x7FFF
    // only), and the command of such an item.
    int MenuItemId(int commandId);
    int CommandOfMenuItem(int menuId) const;
    static constexpr int kMenuStandInFirst = 31000;

    // Colour buttons in the order of the grid colours of the settings record.
    std::array<RibbonColourButton*, 13> ColourButtons{};
    void SetColourButton(int index, dv::Colour colour);
    dv::Colour ColourButtonColour(int commandId) const;

    CProcessingCombo* ProcessingCombo = nullptr;
    wxComboBox* SearchTermCombo1 = nullptr;
    wxComboBox* SearchTermCombo2 = nullptr;

    // The page showing category `index` of CategoryNames.
    wxRibbonPage* CategoryPage(int index);

    // The desktop picture of a common command (open, save, undo, search, ...); empty
    // for commands that show a drawn one.
    static wxArtID CommandArt(int id);

    // Command id of the recent-file drop-down and of the style drop-down.
    static constexpr int RecentFilesButtonId = 29001;
    static constexpr int LookButtonId = 29002;
    // Drop-down of the hit list's context sizes (commands 648-652).
    static constexpr int HitLenButtonId = 29003;
    static const char* const HitLenCaptions[5];
    // Builds the drop-down menu of a drop-down button (recent files, styles).
    std::function<void(int id, wxMenu& menu)> FillDropdownMenu;

private:
    // Closes the popup of a folded panel (see the .cpp).
    class PopupCloser;
    // The folded panel whose popup is open, or nullptr.
    wxRibbonPanel* FoldedPanelWithPopup();
    // The open popup (a window of its own) of a folded panel, or nullptr.
    static wxWindow* PopupOf(wxRibbonPanel* folded);
    // Closes the popup of `folded` (see the .cpp).
    void CloseFoldedPopup(wxRibbonPanel* folded);

    // A command's button, or its small tool where Tools is set.
    struct ButtonRef {
        wxRibbonButtonBar* Bar;
        int Id;
        bool Enabled = true;
        bool Checked = false; // as shown
        wxRibbonToolBar* Tools = nullptr;
        bool Toggle = false; // a toggle button, which flips its own state when clicked
    };
    // Takes the state a toggle button `id` gave itself when clicked: the next update of
    // the command states sets the one its command left (which may be the old one, as
    // when the command refused).
    void NoteToggleClicked(int id, bool shown);
    // A command shown as a small tool: its tooltip, picture badge and kind; id 0 ends a
    // group (a row of the bar).
    struct ToolCommand {
        int Id;
        const char* Caption;
        const char* Badge;
        int Kind;
    };
    // A bar of small tools in three rows, one per command.
    wxRibbonToolBar* AddToolCommands(wxRibbonPanel* panel, std::initializer_list<ToolCommand> tools,
                                     wxColour tint);
    void OnDropdown(wxRibbonButtonBarEvent& event);
    void OnToolDropdown(wxRibbonToolBarEvent& event);
    // Fills the drop-down menu of a command whose chosen items go on as commands; false
    // when it has no items.
    bool BuildCommandMenu(int id, wxMenu& menu);
    void OnColourDropdown(wxRibbonToolBarEvent& event);
    void ShowPalette(RibbonColourButton& button);
    wxRibbonButtonBar* AddCommandBar(wxRibbonPanel* panel);
    // `label` is shown in place of the caption, which then is the tooltip only.
    void AddCommand(wxRibbonButtonBar* bar, int id, const char* caption, int kind, wxColour tint,
                    const char* badge = "", const char* label = nullptr);

    std::vector<ButtonRef> buttons_;
    std::map<int, int> menuCommands_; // stand-in menu id -> command
    std::vector<RibbonColourButton> colours_;
    std::vector<wxRibbonPage*> categoryPages_;
    StateQuery lastQuery_;
    wxPopupTransientWindow* palette_ = nullptr;
    // Last, so that it is the first to go.
    std::unique_ptr<PopupCloser> popupCloser_;
};
