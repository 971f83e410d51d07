#include "common/AppState.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "common/Numbers.h"

namespace dv {
namespace {
AppState* g_app = nullptr;

Colour LowerChannels(Colour c, int by) {
    int r = std::max(0, (c & 0xFF) - by);
    int g = std::max(0, ((c >> 8) & 0xFF) - by);
    int b = std::max(0, ((c >> 16) & 0xFF) - by);
    return r | (g << 8) | (b << 16);
}

Colour Average(Colour a, Colour b) {
    int r = ((a & 0xFF) + (b & 0xFF)) / 2;
    int g = (((a >> 8) & 0xFF) + ((b >> 8) & 0xFF)) / 2;
    int bl = (((a >> 16) & 0xFF) + ((b >> 16) & 0xFF)) / 2;
    return r | (g << 8) | (bl << 16);
}

struct ColourSetting {
    const char* Name;
    Colour AppState::*Member;
};

const ColourSetting kColours[] = {
    {"SelFieldCol", &AppState::SelFieldCol},
    {"TextCol", &AppState::TextCol},
    {"BkCol", &AppState::BkCol},
    {"EditFieldCol", &AppState::EditFieldCol},
    {"SepaCol", &AppState::SepaCol},
    {"SelLineCol", &AppState::SelLineCol},
    {"KaigyoCol", &AppState::KaigyoCol},
    {"KetaCol", &AppState::KetaCol},
    {"KetaBkCol", &AppState::KetaBkCol},
    {"RnoCol", &AppState::RnoCol},
    {"RnoLineCol", &AppState::RnoLineCol},
    {"RnoBkCol", &AppState::RnoBkCol},
    {"CellCol", &AppState::CellCol},
};

struct IntSetting {
    const char* Name;
    int AppState::*Member;
};

// "Last" values loaded at start-up and written back at exit, in the order of writing.
const IntSetting kExitInts[] = {
    {"And", &AppState::SearchCombineMode}, {"RemBtm", &AppState::RemBtm},
    {"CellDsp", &AppState::CellDsp},       {"DspRno", &AppState::DspRno},
    {"FieldAlign", &AppState::FieldAlign}, {"FontSize", &AppState::FontSize},
    {"HitLen", &AppState::HitLen},         {"FontName", &AppState::FontName},
    {"FontBold", &AppState::FontBold},     {"AlignField", &AppState::AlignField},
    {"52First", &AppState::Week52First},   {"52MonFirst", &AppState::Week52MonFirst},
};
const IntSetting kExitBlankInts[] = {
    {"DelSpcType", &AppState::DelSpcType},
    {"DelSpcPos", &AppState::DelSpcPos},
};
} // namespace

AppState::AppState(Ui& ui, Profile& profile) : ui_(ui), profile_(profile) {
    assert(g_app == nullptr && "one application object at a time");
    g_app = this;
    DeriveSelectionColours();
}

AppState::~AppState() {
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

void AppState::LoadSettings() {
    Profile& p = profile_;
    for (const auto& s : kExitInts) this->*s.Member = p.GetInt("Last", s.Name, this->*s.Member);
    for (const auto& s : kExitBlankInts) this->*s.Member = p.GetInt("Last", s.Name, this->*s.Member);
    DspKeta = p.GetInt("Last", "DspKeta", DspKeta);
    FontSize = std::clamp(FontSize, 8, 30);
    if (DelSpcType < 0 || DelSpcType > 2) DelSpcType = 0;
    if (DelSpcPos < 0 || DelSpcPos > 2) DelSpcPos = 0;
    for (const auto& c : kColours) this->*c.Member = p.GetInt("Last", c.Name, this->*c.Member);
    refRemText = p.GetInt("Last", "refRemText", refRemText);
    refRemBk = p.GetInt("Last", "refRemBk", refRemBk);
    CommaRep = p.GetString("SYS", "CommaRep", CommaRep);
    DeriveSelectionColours();
    LoadEraTable();
}

void AppState::SaveSettings() {
    Profile& p = profile_;
    for (const auto& s : kExitInts) p.WriteInt("Last", s.Name, this->*s.Member);
    for (const auto& c : kColours) p.WriteInt("Last", c.Name, this->*c.Member);
    for (const auto& s : kExitBlankInts) p.WriteInt("Last", s.Name, this->*s.Member);
    p.WriteString("SYS", "CommaRep", CommaRep);
}

void AppState::DeriveSelectionColours() {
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
            std::snprintf(name, sizeof name, "Gen%d%d", row, col);
            *cols[col] = profile_.GetString("Sys", name, "");
        }
    }
    CurrentEraStartYear = 1989;
    int last = -1;
    for (int row = 0; row < UserEraRows && !UserEraTable[row].Initial.empty(); ++row) last = row;
    if (last >= 0)
        CurrentEraStartYear = NumberValue(std::string_view(UserEraTable[last].StartDate).substr(0, 4));
}

void AppState::SaveEraTable() {
    char name[8];
    for (int row = 0; row < UserEraRows; ++row) {
        const std::string* cols[3] = {&UserEraTable[row].Initial, &UserEraTable[row].StartDate,
                                      &UserEraTable[row].Name};
        for (int col = 0; col < 3; ++col) {
            std::snprintf(name, sizeof name, "Gen%d%d", row, col);
            profile_.WriteString("Sys", name, *cols[col]);
        }
    }
}

TimerReading AppState::ReadClock() const {
    if (ClockSource) return ClockSource();
    using namespace std::chrono;
    TimerReading r;
    r.Seconds = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    r.Ticks =
        static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    return r;
}

void AppState::StartProcessingClock() {
    const TimerReading now = ReadClock();
    ProcessingStartTime = now.Seconds;
    ProcessingStartTicks = now.Ticks;
}

} // namespace dv
