#include "platform/WxProfile.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "platform/Cp932.h"
#include "platform/WxText.h"

namespace dv {
namespace {

wxString Key(const std::string& section, const std::string& name) {
    return "/" + wxString::FromUTF8(FoldProfileName(section)) + "/" +
           wxString::FromUTF8(FoldProfileName(name));
}

// Texts are CP932 bytes. They are stored as readable UTF-8 when that converts
// back to the very same bytes, else byte by byte behind a "\x01" marker, so every
// value reads back byte-exactly.
wxString Encode(const std::string& bytes) {
    bool lossless = true;
    std::string utf8 = Cp932ToUtf8(bytes, "?", &lossless);
    if (lossless && Utf8ToCp932(utf8) == bytes && (bytes.empty() || bytes[0] != '\x01'))
        return WxFromUtf8(utf8);
    wxString raw("\x01");
    for (unsigned char c : bytes) raw += wxString::Format("%02X", c);
    return raw;
}

std::string Decode(const wxString& stored) {
    if (!stored.empty() && stored[0] == '\x01') {
        std::string out;
        for (size_t i = 1; i + 1 < stored.size(); i += 2) {
            unsigned long v = 0;
            stored.Mid(i, 2).ToULong(&v, 16);
            out += static_cast<char>(v);
        }
        return out;
    }
    return Utf8ToCp932(Utf8FromWx(stored));
}

} // namespace

WxProfile::WxProfile() = default;
WxProfile::~WxProfile() {
    Flush();
}

wxFileConfig& WxProfile::Config() {
    if (!config_) {
        wxString dir;
        if (!wxGetEnv("XDG_CONFIG_HOME", &dir) || dir.empty()) dir = wxFileName::GetHomeDir() + "/.config";
        wxFileName file(dir + "/Dravelton", "Dravelton.ini");
        file.Mkdir(0700, wxPATH_MKDIR_FULL);
        config_ = std::make_unique<wxFileConfig>("Dravelton", wxEmptyString, file.GetFullPath(),
                                                 wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    }
    return *config_;
}

int WxProfile::GetInt(const std::string& section, const std::string& name, int def) {
    long v = def;
    Config().Read(Key(section, name), &v, static_cast<long>(def));
    return static_cast<int>(v);
}

std::string WxProfile::GetString(const std::string& section, const std::string& name,
                                 const std::string& def) {
    wxString v;
    if (!Config().Read(Key(section, name), &v)) return def;
    return Decode(v);
}

bool WxProfile::WriteInt(const std::string& section, const std::string& name, int value) {
    return Config().Write(Key(section, name), static_cast<long>(value));
}

bool WxProfile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    return Config().Write(Key(section, name), Encode(value));
}

void WxProfile::DeleteValue(const std::string& section, const std::string& name) {
    Config().DeleteEntry(Key(section, name), false);
}

void WxProfile::Flush() {
    if (config_) config_->Flush();
}

} // namespace dv
