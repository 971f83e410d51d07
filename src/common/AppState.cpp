/*
 * Keeps the application-wide settings and moves them between members and the profile. Two tables,
 * one for integers and one for colours, pair each profile name with a member and its default, and
 * the constructor, LoadSettings and SaveSettings all walk them. The constructor sets only the
 * defaults and registers the object for App(); stored values arrive with LoadSettings and
 * LoadEraTable. Selection colours that are not stored are derived again after each colour load.
 * The object also supplies the clock readings for timing a process.
 */
#include "common/AppState.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "common/Numbers.h"

namespace dv {
namespace {
// Points to the living AppState without owning it; the constructor sets it and the destructor
// clears it.
AppState* g_app = nullptr;

// Red is in the low byte, then green, then blue. Each channel stops at 0 on its own, so that a
// dark one cannot borrow from its neighbour. The default field colour 0xCBA88D lowered by 64 gives
// 0x8B684D.
Colour LowerChannels(Colour c, int by) {
    int r = std::max(0, (c & 0xFF) - by);
    int g = std::max(0, ((c >> 8) & 0xFF) - by);
    int b = std::max(0, ((c >> 16) & 0xFF) - by);
    return r | (g << 8) | (b << 16);
}

// Channels are averaged separately, rounding down: 0xCBA88D and 0xFFE7CE give 0xE5C7AD. Averaging
// the packed numbers would let bits run from one channel into the next.
Colour Average(Colour a, Colour b) {
    int r = ((a & 0xFF) + (b & 0xFF)) / 2;
    int g = (((a >> 8) & 0xFF) + ((b >> 8) & 0xFF)) / 2;
    int bl = (((a >> 16) & 0xFF) + ((b >> 16) & 0xFF)) / 2;
    return r | (g << 8) | (bl << 16);
}

int FontSizeInRange(int v) {
    return std::clamp(v, 8, 30);
}

// The blank-trimming options take 0, 1 or 2; anything else reads as 0.
int TrimOption(int v) {
    return v < 0 || v > 2 ? 0 : v;
}

// When a "Last" value is written back at exit.
enum class WriteBack {
    BeforeColours,
    AfterColours,
    OnChange, // its command writes it when it changes
};

// The pointer to member lets one loop set, load or save each integer, so a new setting needs only
// a member and a row in the table.
struct IntSetting {
    const char* Name;
    int AppState::*Member;
    int Default;
    int (*Clamp)(int); // null: taken as stored
    WriteBack When;
};

// The "Last" integers of the settings record, in the order of writing back.
const IntSetting kLastInts[] = {
    {"And", &AppState::SearchCombineMode, 0, nullptr, WriteBack::BeforeColours},
    {"RemBtm", &AppState::RemBtm, 1, nullptr, WriteBack::BeforeColours},
    {"CellDsp", &AppState::CellDsp, 1, nullptr, WriteBack::BeforeColours},
    {"DspRno", &AppState::DspRno, 1, nullptr, WriteBack::BeforeColours},
    {"FieldAlign", &AppState::FieldAlign, 1, nullptr, WriteBack::BeforeColours},
    {"FontSize", &AppState::FontSize, 12, FontSizeInRange, WriteBack::BeforeColours},
    {"HitLen", &AppState::HitLen, 60, nullptr, WriteBack::BeforeColours},
    {"FontName", &AppState::FontName, 0, nullptr, WriteBack::BeforeColours},
    {"FontBold", &AppState::FontBold, 0, nullptr, WriteBack::BeforeColours},
    {"AlignField", &AppState::AlignField, 0, nullptr, WriteBack::BeforeColours},
    {"52First", &AppState::Week52First, 1, nullptr, WriteBack::BeforeColours},
    {"52MonFirst", &AppState::Week52MonFirst, 0, nullptr, WriteBack::BeforeColours},
    {"DelSpcType", &AppState::DelSpcType, 0, TrimOption, WriteBack::AfterColours},
    {"DelSpcPos", &AppState::DelSpcPos, 0, TrimOption, WriteBack::AfterColours},
    {"DspKeta", &AppState::DspKeta, 3, nullptr, WriteBack::OnChange},
};

constexpr Colour DefaultRefRemBk = 0xFFFFFF;
constexpr const char* DefaultCommaRep = ",";

} // namespace

AppState::AppState(Ui& ui, Profile& profile) : ui_(ui), profile_(profile) {
    // A second object would take over the global pointer, and App() would then return the wrong
    // settings.
    assert(g_app == nullptr && "one application object at a time");
    g_app = this;
    for (const auto& s : kLastInts) this->*s.Member = s.Default;
    for (const auto& c : ColourSlots()) this->*c.Member = c.Default;
    DeriveSelectionColours();
}

AppState::~AppState() {
    // Clears the pointer only if it still refers to this object.
    if (g_app == this) g_app = nullptr;
}

AppState& App() {
    assert(g_app != nullptr);
    return *g_app;
}

bool HasApp() {
    return g_app != nullptr;
}

const std::string& AppState::AppName() {
    static const std::string name = "Dravelton";
    return name;
}

const std::vector<ColourSlot>& ColourSlots() {
    // Built on first use, so other code may ask for it during static initialisation. The order
    // here is also the order in which the colours are written.
    static const std::vector<ColourSlot> slots = {
        {"SelFieldCol", &AppState::SelFieldCol, 0xCBA88D},
        {"TextCol", &AppState::TextCol, 0x000000},
        {"BkCol", &AppState::BkCol, 0xFFFFFF},
        {"EditFieldCol", &AppState::EditFieldCol, 0xB5F7E7},
        {"SepaCol", &AppState::SepaCol, 0x0000FF},
        {"SelLineCol", &AppState::SelLineCol, 0xFFE7CE},
        {"KaigyoCol", &AppState::KaigyoCol, 0x0000FF},
        {"KetaCol", &AppState::KetaCol, 0xFFBF68},
        {"KetaBkCol", &AppState::KetaBkCol, 0xFFFFFF},
        {"RnoCol", &AppState::RnoCol, 0x0000FF},
        {"RnoLineCol", &AppState::RnoLineCol, 0x00FF00},
        {"RnoBkCol", &AppState::RnoBkCol, 0xFFFFFF},
        {"CellCol", &AppState::CellCol, 0xDEDEDE},
    };
    return slots;
}

void AppState::LoadSettings() {
    Profile& p = profile_;
    for (const auto& s : kLastInts) {
        const int v = p.GetInt("Last", s.Name, s.Default);
        // Values from the profile may be out of range: a stored FontSize of 50 becomes 30, and a
        // DelSpcType of 7 becomes 0. Settings without a clamp function are taken as they are.
        this->*s.Member = s.Clamp ? s.Clamp(v) : v;
    }
    LoadColours(false);
    refRemBk = p.GetInt("Last", "refRemBk", DefaultRefRemBk);
    CommaRep = p.GetString("SYS", "CommaRep", DefaultCommaRep);
}

// Writes to the profile passed in, which need not be the one the settings were loaded from.
// DspKeta is left out, as no call here asks for the OnChange group.
void AppState::SaveSettings(Profile& p) {
    auto writeInts = [&](WriteBack when) {
        for (const auto& s : kLastInts)
            if (s.When == when) p.WriteInt("Last", s.Name, this->*s.Member);
    };
    writeInts(WriteBack::BeforeColours);
    for (const auto& c : ColourSlots()) p.WriteInt("Last", c.Name, this->*c.Member);
    writeInts(WriteBack::AfterColours);
    p.WriteString("SYS", "CommaRep", CommaRep);
}

void AppState::LoadColours(bool reset) {
    Profile& p = profile_;
    // A reset stores the defaults first, so the loop below reads them back and one path serves
    // both cases.
    if (reset)
        for (const auto& c : ColourSlots()) p.WriteInt("Last", c.Name, c.Default);
    for (const auto& c : ColourSlots()) this->*c.Member = p.GetInt("Last", c.Name, c.Default);
    DeriveSelectionColours();
}

void AppState::DeriveSelectionColours() {
    // The shadow colour must be set first because the last average uses it. A black or unset field
    // colour cannot be darkened, so mid grey takes its place. Run this again after any change to
    // SelFieldCol or SelLineCol.
    SelFieldShadowCol =
        (SelFieldCol == 0 || SelFieldCol == NoColour) ? 0x808080 : LowerChannels(SelFieldCol, 64);
    SelFieldLineCol = Average(SelFieldCol, SelLineCol);
    SelShadowLineCol = Average(SelLineCol, SelFieldShadowCol);
}

void AppState::LoadEraTable() {
    char name[8];
    for (int row = 0; row < UserEraRows; ++row) {
        std::string* cols[3] = {&UserEraTable[row].Initial, &UserEraTable[row].StartDate,
                                &UserEraTable[row].Name};
        for (int col = 0; col < 3; ++col) {
            // The name joins row and column: Gen01 is the start date of row 0. Single-digit
            // numbers keep it within the buffer.
            std::snprintf(name, sizeof name, "Gen%d%d", row, col);
            *cols[col] = profile_.GetString("Sys", name, "");
        }
    }
    // Six-digit dates count from the latest era: the built-in 令和 (2019) unless a
    // user era in use starts later.
    CurrentEraStartYear = 2019;
    // Rows count as in use up to the first empty initial, the same rule as in the era editor. A
    // start date of 20300401 raises the year to 2030, while one in 2005 leaves it at 2019.
    for (int row = 0; row < UserEraRows && !UserEraTable[row].Initial.empty(); ++row)
        CurrentEraStartYear = std::max(
            CurrentEraStartYear, NumberValue(std::string_view(UserEraTable[row].StartDate).substr(0, 4)));
}

void AppState::SaveEraTable() {
    char name[8];
    for (int row = 0; row < UserEraRows; ++row) {
        const std::string* cols[3] = {&UserEraTable[row].Initial, &UserEraTable[row].StartDate,
                                      &UserEraTable[row].Name};
        for (int col = 0; col < 3; ++col) {
            std::snprintf(name, sizeof name, "Gen%d%d", row, col);
            // Empty cells are written too; otherwise a row cleared in the editor would come back
            // at the next load.
            profile_.WriteString("Sys", name, *cols[col]);
        }
    }
}

TimerReading AppState::ReadClock() const {
    // A ClockSource that is set replaces both clocks, so seconds and ticks come from the same
    // place.
    if (ClockSource) return ClockSource();
    using namespace std::chrono;
    TimerReading r;
    r.Seconds = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // The steady clock does not jump when the system time is changed. Cut to 32 bits, the
    // milliseconds wrap after about 49.7 days, but unsigned subtraction still works across one
    // wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    r.Ticks =
        static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    return r;
}

void AppState::StartProcessingClock() {
    // One reading fills both fields, so the start time and the start ticks belong to the same
    // call.
    const TimerReading now = ReadClock();
    ProcessingStartTime = now.Seconds;
    ProcessingStartTicks = now.Ticks;
}

} // namespace dv
