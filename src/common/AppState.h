// The headless half of the application object: the settings record and the
// members every subsystem reads, plus the Ui and Profile through which the core
// reaches the user and the stored settings. The GUI's COstrelApp derives from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/RemText.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

namespace dv {

// A colour as 0x00BBGGRR; -1 means no colour.
using Colour = int32_t;
inline constexpr Colour NoColour = -1;

// One row of the user era table: initial letter, start date "YYYYMMDD", name (two kanji).
struct EraEntry {
    std::string Initial;
    std::string StartDate;
    std::string Name;
};

// One reading of the two clocks a processing time is measured with: the wall clock in
// seconds and a millisecond tick counter.
struct TimerReading {
    int64_t Seconds = 0;
    uint32_t Ticks = 0;
};

inline constexpr int UserEraRows = 5;
inline constexpr int MaxOldNewPairs = 400;

class AppState {
public:
    AppState(Ui& ui, Profile& profile);
    virtual ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Ui& GetUi() { return ui_; }
    Profile& GetProfile() { return profile_; }

    // Application name: message-box caption, work-folder name, temporary-file prefix.
    static const std::string& AppName();

    // Start-up: reads the settings record from the profile: the "Last" values with
    // their clamps, the colours (through LoadColours), then "Last"/"refRemBk" and
    // "SYS"/"CommaRep". The era table (LoadEraTable) and the old/new kanji forms are
    // loaded on their own; "refRemText" is read with the help-pane font.
    void LoadSettings();
    // Exit: writes back the "Last" values, the colours and "SYS"/"CommaRep", in a fixed
    // order. DspKeta, refRemText, refRemBk, the era table and the old/new kanji forms
    // are not among them: their commands write them when they change. The second form
    // writes them to `to` in place of the profile.
    void SaveSettings() { SaveSettings(profile_); }
    void SaveSettings(Profile& to);
    // The thirteen grid colours: with `reset` their defaults are first written to the
    // profile; then they are read and the selection colours derived. The shell extends
    // it to show the colours on the ribbon.
    virtual void LoadColours(bool reset);
    // Recomputes the three selection colours derived from SelFieldCol and SelLineCol.
    void DeriveSelectionColours();
    // Loads UserEraTable from "Sys"/"Gen<row><col>" and sets CurrentEraStartYear
    // (start-up only: the year stays when the table is edited during the run).
    void LoadEraTable();
    void SaveEraTable();

    // Services of the shell that the core calls; no-ops when there is no shell.
    // A file the user opened or saved, for the list of recent files.
    virtual void AddRecentFile(const std::string& /*path*/) {}
    // The main window as the owner of messages that have no dialog of their own.
    virtual UiOwner MainWindowOwner() { return nullptr; }

    // Help texts of the processing commands.
    CRemText RemText;

    // Members marked "Last" are read at start-up (LoadSettings); the constructor gives
    // them their profile defaults from the same table, so that a record that is never
    // loaded is usable.

    std::string FieldDelimiter = ",";
    std::string CommaRep = ",";
    int CurrentShoriNo = -1;

    // Processing-dialog frame.
    struct Rect {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    } DialogMinSize;
    int RemBtm = 0; // "Last"
    // Font of the help pane, made by the GUI (with its own deleter); it outlives every
    // processing dialog.
    std::shared_ptr<void> HelpPaneFont;
    Colour refRemText = 0x000000;
    Colour refRemBk = 0xFFFFFF;

    // Display settings ("Last").
    int DspRno = 0;
    int DspKeta = 0;
    int CellDsp = 0;
    int FieldAlign = 0;
    int AlignField = 0;
    int FontSize = 0;
    int FontName = 0;
    int FontBold = 0;

    // Grid colours ("Last").
    Colour SelFieldCol = 0;
    Colour TextCol = 0;
    Colour BkCol = 0;
    Colour EditFieldCol = 0;
    Colour SepaCol = 0;
    Colour SelLineCol = 0;
    Colour KaigyoCol = 0;
    Colour KetaCol = 0;
    Colour KetaBkCol = 0;
    Colour RnoCol = 0;
    Colour RnoLineCol = 0;
    Colour RnoBkCol = 0;
    Colour CellCol = 0;
    Colour SelFieldShadowCol = 0;
    Colour SelFieldLineCol = 0;
    Colour SelShadowLineCol = 0;

    // Week-number and blank-trimming options ("Last"/"52First", "52MonFirst", ...).
    int Week52First = 0;
    int Week52MonFirst = 0;
    int DelSpcType = 0;
    int DelSpcPos = 0;

    // Start of the current processing or open (wall-clock seconds, clock milliseconds).
    int64_t ProcessingStartTime = 0;
    uint32_t ProcessingStartTicks = 0;
    // Marks the start of a processing now.
    void StartProcessingClock();
    // The clocks processing times are measured with; empty: the system clocks.
    std::function<TimerReading()> ClockSource;
    TimerReading ReadClock() const;

    std::string ResultMessage;
    std::string StatusInfoText;

    // Folder of the program file (address dictionary, manual), ending in a separator.
    std::string ProgramFolder;

    // Multi-key sort state: keys in force, per key 1 ascending / 0 descending and
    // the data type (0 number, 1 text, 2 text ignoring case, 3 date, 4 time).
    int SortKeyCount = 0;
    std::array<int, 5> SortKeyAscending{};
    std::array<int, 5> SortKeyDataType{};

    // Era table.
    std::array<EraEntry, UserEraRows> UserEraTable{};
    int CurrentEraStartYear = 2019;

    // Old/new kanji forms: pair i is OldKanjiForms[i] -> NewKanjiForms[i].
    std::vector<std::string> OldKanjiForms = std::vector<std::string>(MaxOldNewPairs);
    std::vector<std::string> NewKanjiForms = std::vector<std::string>(MaxOldNewPairs);
    int OldNewPairCount = 0;

    // Shared sort state of the list sorters.
    int64_t* ListSortIndex = nullptr;
    const std::vector<std::string>* ListSortColumn = nullptr;
    int ListSortAscending = 1;
    int ListSortCaseSensitive = 1;
    Colour ListTextColor = 0x000000;
    Colour ListSelectedTextColor = 0xFFFFFF;
    Colour ListKeyColumnBk = 0xEADBD0;

    // The modeless string-count window.
    int StringCountOpen = 0;

    // Search ("Last"/"And", "Last"/"HitLen").
    int SearchCombineMode = 0;
    int HitLen = 0;
    int SearchListVisible = 0;

private:
    Ui& ui_;
    Profile& profile_;
};

// Profile name and default of each grid colour, in the order of loading, writing back
// and the ribbon's colour buttons.
struct ColourSlot {
    const char* Name;
    Colour AppState::*Member;
    Colour Default;
};
const std::vector<ColourSlot>& ColourSlots();

// The one application object of the process (set by the AppState constructor).
AppState& App();
bool HasApp();

} // namespace dv
