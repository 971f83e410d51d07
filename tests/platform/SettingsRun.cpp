// A run of the program reduced to its settings, for tests of two programs on one
// settings file: the settings record over the user's settings file, driven by one
// command a line on standard input, each answered with "ok" or "failed <reason>".
//
//   load             reads the settings record (start-up)
//   and N            sets the search mode (the OR button: 1)
//   search TERM      searches: the term goes to the history of box 1
//   put SEC NAME N   writes a value, as a dialog stores its options
//   stop-in-save     the next save stops (SIGSTOP) once it has written its new text
//   idle             the write-back of the record when the program waits, and its save
//   exit             the write-back and the save at exit; the run ends
#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include <wx/init.h>

#include "app/AppSettings.h"
#include "common/AppState.h"
#include "platform/WxProfile.h"
#include "support/FakeUi.h"

int main() {
    wxInitializer toolkit;
    dv::test::FakeUi ui;
    dv::WxProfile profile;
    dv::AppState app(ui, profile);
    dv::SettingsWriteBack writeBack;
    const auto answer = [&](bool ok) {
        std::cout << (ok ? std::string("ok") : "failed " + profile.SaveFailure()) << std::endl;
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "load") {
            writeBack.Load(app);
            answer(true);
        } else if (command == "and") {
            words >> app.SearchCombineMode;
            answer(true);
        } else if (command == "search") {
            std::string term;
            words >> term;
            dv::AddSearchHistory(profile, 0, term);
            answer(true);
        } else if (command == "put") {
            std::string section, name;
            int value = 0;
            words >> section >> name >> value;
            answer(profile.WriteInt(section, name, value));
        } else if (command == "stop-in-save") {
            dv::WxProfile::SetSaveHook([stopped = false]() mutable {
                if (!stopped) std::raise(SIGSTOP);
                stopped = true;
            });
            answer(true);
        } else if (command == "idle" || command == "exit") {
            writeBack.Write(app);
            answer(profile.Flush());
            if (command == "exit") return 0;
        } else {
            std::cout << "failed unknown command" << std::endl;
        }
    }
    return 0;
}
