/*
 * Turns settings into entries of a Profile (sections of named values) and back: settings and
 * colours, printer defaults, window placement, search terms and recent files. It also prepares
 * command-line arguments. SettingsWriteBack holds the texts of the last known settings between
 * calls, so Load has to come before Write for only changed values to be written. The colour
 * functions change AppState and store the choice at once, while the list functions keep numbered
 * entries whose section, stem and limit must agree between reading and writing. ToolkitArguments
 * and ArgumentsBack form a pair around a toolkit's own argument parsing, and
 * CollectCommandLineFiles makes full paths of file arguments.
 */
#include "app/AppSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/CommandIds.h"
#include "common/Message.h"
#include "platform/PathNames.h"

namespace dv {
namespace {

// Any box other than 0 falls to the second section.
std::string SearchSection(int box) {
    return box == 0 ? "SGoku1" : "SGoku2";
}

// The number and the terminator take up to 12 of the 24 bytes, so a stem of up to 12 characters
// fits with any int; a longer name would be cut, not overrun.
std::string NumberedName(const char* stem, int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s%d", stem, n);
    return buf;
}

constexpr char RecentSection[] = "Recent File List";

// The values the settings record writes back, in its order.
class RecordedValues : public Profile {
public:
    // Keys, Texts and Ints run in parallel: index i in each describes the same written value.
    std::vector<std::pair<std::string, std::string>> Keys; // section, name
    std::vector<std::string> Texts;
    std::vector<bool> Ints;
    // Reads answer with the caller's default and Find with nothing, so no stored value enters the
    // recording.
    int GetInt(const std::string&, const std::string&, int def) override { return def; }
    std::string GetString(const std::string&, const std::string&, const std::string& def) override {
        return def;
    }
    std::optional<std::string> Find(const std::string&, const std::string&) override { return std::nullopt; }
    bool WriteInt(const std::string& section, const std::string& name, int value) override {
        Add(section, name, std::to_string(value), true);
        return true;
    }
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override {
        Add(section, name, value, false);
        return true;
    }
    void DeleteValue(const std::string&, const std::string&) override {}

private:
    void Add(const std::string& section, const std::string& name, std::string text, bool isInt) {
        Keys.emplace_back(section, name);
        Texts.push_back(std::move(text));
        Ints.push_back(isInt);
    }
};

} // namespace

// The baseline is taken by saving the settings just loaded into a recorder, not by reading the
// profile, so it has the same form and order that Write compares with.
void SettingsWriteBack::Load(AppState& app) {
    app.LoadSettings();
    RecordedValues now;
    app.SaveSettings(now);
    last_ = std::move(now.Texts);
}

// Values are matched by position, so SaveSettings must write the same values in the same order
// every time. With a baseline of 5 and 7, and settings now 5 and 8, only the second is written; an
// entry that another run changed meanwhile is kept unless this run changed it too.
void SettingsWriteBack::Write(AppState& app) {
    RecordedValues now;
    app.SaveSettings(now);
    Profile& profile = app.GetProfile();
    last_.resize(now.Texts.size());
    for (size_t i = 0; i < now.Texts.size(); ++i) {
        if (now.Texts[i] == last_[i]) continue;
        const auto& [section, name] = now.Keys[i];
        // The text came from std::to_string of an int, so std::stoi gives the same number back
        // without throwing.
        if (now.Ints[i])
            profile.WriteInt(section, name, std::stoi(now.Texts[i]));
        else
            profile.WriteString(section, name, now.Texts[i]);
        last_[i] = now.Texts[i];
    }
}

const std::vector<ColourCommand>& ColourCommands() {
    // Built once and kept until the program ends, so the pointers FindColourCommand returns stay
    // valid.
    static const std::vector<ColourCommand> commands = {
        {cmd::ID_TEXT_COL, &AppState::TextCol},
        {cmd::ID_RNO_COL, &AppState::RnoCol},
        {cmd::ID_RNO_BK_COL, &AppState::RnoBkCol},
        {cmd::ID_RNO_LINE_COL, &AppState::RnoLineCol},
        {cmd::ID_KETA_COL, &AppState::KetaCol},
        {cmd::ID_KETA_BK_COL, &AppState::KetaBkCol},
        {cmd::ID_BK_COL, &AppState::BkCol},
        {cmd::ID_CELL_COL, &AppState::CellCol},
        {cmd::ID_SEPA_COL, &AppState::SepaCol},
        {cmd::ID_KAIGYO_COL, &AppState::KaigyoCol},
        {cmd::ID_EDIT_FIELD_COL, &AppState::EditFieldCol},
        {cmd::ID_SEL_LINE_COL, &AppState::SelLineCol},
        {cmd::ID_SEL_FIELD_COL, &AppState::SelFieldCol},
    };
    return commands;
}

const ColourCommand* FindColourCommand(int id) {
    for (const auto& c : ColourCommands())
        if (c.Id == id) return &c;
    return nullptr;
}

// False means an unknown id, with nothing changed, or the ruler colour while DspKeta is 1 or less;
// in that second case the colour is still set and stored.
bool ApplyColourCommand(AppState& app, int id, Colour chosen) {
    const ColourCommand* c = FindColourCommand(id);
    if (!c) return false;
    if (id == cmd::ID_SEPA_COL && chosen == NoColour) chosen = 0x000000;
    if (id == cmd::ID_KAIGYO_COL && chosen == NoColour) chosen = 0xFFFFFF;
    // White ruler marks would vanish on the white ruler.
    if (id == cmd::ID_KETA_COL && chosen == 0xFFFFFF) chosen = 0xF7F7F7;
    app.*c->Member = chosen;
    app.DeriveSelectionColours();
    // The slot is found by the AppState member it shares with the command, and the value stored is
    // the one after the replacements above.
    for (const auto& slot : ColourSlots())
        if (slot.Member == c->Member) app.GetProfile().WriteInt("Last", slot.Name, chosen);
    return id != cmd::ID_KETA_COL || app.DspKeta > 1;
}

PrinterDefaults ReadPrinterDefaults(Profile& profile) {
    PrinterDefaults d;
    d.PaperSize = profile.GetInt("Insatu", "PaperSize", 9);
    d.Orientation = profile.GetInt("Insatu", "Orientation", 1);
    // Only 1 and 2 are accepted as orientation; PaperSize is passed on as stored.
    if (d.Orientation != 1 && d.Orientation != 2) d.Orientation = 1;
    return d;
}

// The size comes from the rectangle before its corner is clamped: Left -8 and Right 792 store PX 0
// and SX 800, so the window keeps its width.
void SaveWindowPlacement(Profile& profile, bool zoomed, const WindowRect& r) {
    profile.WriteInt("Last", "Zoomed", zoomed ? 1 : 0);
    profile.WriteInt("Last", "PX", std::max(0, r.Left));
    profile.WriteInt("Last", "PY", std::max(0, r.Top));
    profile.WriteInt("Last", "SX", r.Right - r.Left);
    profile.WriteInt("Last", "SY", r.Bottom - r.Top);
}

WindowPlacement ReadWindowPlacement(Profile& profile) {
    WindowPlacement w;
    w.Zoomed = profile.GetInt("Last", "Zoomed", 0) == 1;
    int sx = profile.GetInt("Last", "SX", 0), sy = profile.GetInt("Last", "SY", 0);
    // Without a positive width and height, as in a profile with no placement yet, HasRect isn't
    // set here and the position isn't read.
    if (sx > 0 && sy > 0) {
        w.HasRect = true;
        w.Rect.Left = profile.GetInt("Last", "PX", 0);
        w.Rect.Top = profile.GetInt("Last", "PY", 0);
        w.Rect.Right = w.Rect.Left + sx;
        w.Rect.Bottom = w.Rect.Top + sy;
    }
    return w;
}

// Returns SearchHistoryMax entries, blanks included, so entry i is always the slot numbered i + 1.
std::vector<std::string> ReadSearchHistory(Profile& profile, int box) {
    const std::string section = SearchSection(box);
    std::vector<std::string> values;
    values.reserve(SearchHistoryMax);
    for (int n = 1; n <= SearchHistoryMax; ++n)
        values.push_back(profile.GetString(section, NumberedName("Goku", n), ""));
    return values;
}

// The first of equal terms keeps its place, and the blank slots shrink to a single empty item.
std::vector<std::string> SearchHistoryItems(Profile& profile, int box) {
    std::vector<std::string> items;
    for (auto& v : ReadSearchHistory(profile, box))
        if (std::find(items.begin(), items.end(), v) == items.end()) items.push_back(std::move(v));
    return items;
}

void AddSearchHistory(Profile& profile, int box, const std::string& term) {
    profile.PutFirst(SearchSection(box), "Goku", SearchHistoryMax, term);
}

// The items are a copy read before the first removal, so removing entries doesn't disturb the
// loop.
void ClearSearchHistory(Profile& profile) {
    // The terms this run shows go; terms another run remembered meanwhile stay its own.
    for (int box : {0, 1})
        for (const std::string& term : SearchHistoryItems(profile, box))
            if (!term.empty()) profile.RemoveFromList(SearchSection(box), "Goku", SearchHistoryMax, term);
}

namespace {

constexpr char StandInMark = '\x1B';

bool PassesAsItIs(const std::string& arg) {
    if (!arg.empty() && arg[0] == StandInMark) return false;
    // The bytes are read as unsigned because plain char may be signed, and then no byte would
    // reach 0x80.
    for (unsigned char c : arg)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

std::vector<std::string> ToolkitArguments(const std::vector<std::string>& given) {
    std::vector<std::string> out;
    for (size_t i = 0; i < given.size(); ++i)
        out.push_back(PassesAsItIs(given[i]) ? given[i] : StandInMark + std::to_string(i));
    return out;
}

// The index travels in the text, so arguments may have been taken out in between; `given` must be
// the same list ToolkitArguments received. An index beyond that list is dropped.
std::vector<std::string> ArgumentsBack(const std::vector<std::string>& given,
                                       const std::vector<std::string>& left) {
    std::vector<std::string> out;
    for (const auto& arg : left) {
        if (arg.empty() || arg[0] != StandInMark) {
            out.push_back(arg);
            continue;
        }
        const size_t index = std::strtoul(arg.c_str() + 1, nullptr, 10);
        if (index < given.size()) out.push_back(given[index]);
    }
    return out;
}

std::vector<std::string> CollectCommandLineFiles(UiOwner owner, const std::vector<std::string>& args,
                                                 const std::function<bool(const std::string&)>& isDirectory) {
    std::vector<std::string> files;
    for (const auto& arg : args) {
        // An empty argument ends the list, whereas a directory is only skipped and doesn't count
        // towards the limit.
        if (arg.empty()) break;
        if (isDirectory(arg)) continue;
        // Tested before adding, so the message appears only when a further file follows a full
        // list; the files collected so far are kept.
        if (static_cast<int>(files.size()) == CommandLineFileMax) {
            MessageBoxById(owner, "", 30112, mb::IconError);
            break;
        }
        std::error_code ec;
        // Going through char8_t makes the path read the bytes as UTF-8 whatever the platform's
        // narrow encoding.
        const std::filesystem::path given(std::u8string(arg.begin(), arg.end()));
        const std::filesystem::path full = std::filesystem::absolute(given, ec);
        if (ec) {
            files.push_back(arg);
        } else {
            // Normalising works on the text alone: "/data/x/../b.csv" becomes "/data/b.csv"
            // without looking at the disk or following links.
            const std::u8string u = full.lexically_normal().u8string();
            files.emplace_back(u.begin(), u.end());
        }
    }
    return files;
}

// Blank slots are left out, so a position in the result can be lower than the slot's number
// suggests.
std::vector<std::string> ReadRecentFiles(Profile& profile) {
    std::vector<std::string> paths;
    for (int n = 1; n <= RecentFileMax; ++n) {
        std::string p = profile.GetString(RecentSection, NumberedName("File", n), "");
        if (!p.empty()) paths.push_back(std::move(p));
    }
    return paths;
}

void AddRecentFile(Profile& profile, const std::string& path) {
    profile.PutFirst(RecentSection, "File", RecentFileMax, path);
}

void RemoveRecentFile(Profile& profile, const std::string& path) {
    profile.RemoveFromList(RecentSection, "File", RecentFileMax, path);
}

// The index counts from 0 and the shown number from 1: index 0 with the name "R&D.csv" gives "&1
// R&&D.csv".
std::string RecentFileMenuText(int index, const std::string& path) {
    std::string text = "&";
    text += std::to_string(index + 1);
    text += ' ';
    // A menu takes "&" for its mnemonic: one of the name is doubled to be shown as it is.
    for (char c : NameOf(path)) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

} // namespace dv
