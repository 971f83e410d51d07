// Whether a message names another processing than the one that shows it, shared by the
// walk of every processing (the messages a run shows) and the map's check of every
// processing's own messages.
#pragma once

#include <string>

#include "app/ProcessingTable.h"
#include "common/ShoriNames.h"

namespace dv::test {

// The processing other than `number` whose name, or whose caption's number "≪処理Ｎ≫",
// the message `text` holds: "" when it names none.
inline std::string OtherProcessingNamed(int number, const std::string& text) {
    const auto nameOf = [](int n) {
        std::string name = ProcessingName(n % 1000);
        if (const size_t note = name.find("（"); note != std::string::npos) name.resize(note);
        return name;
    };
    const std::string own = nameOf(number), ownTitle = ProcessingTitle(number % 1000);
    for (const ProcessingEntry& q : ProcessingTable()) {
        if (q.Number % 1000 == number % 1000) continue;
        const std::string name = nameOf(q.Number);
        if (name.size() >= 6 && own.find(name) == std::string::npos && text.find(name) != std::string::npos)
            return "processing " + std::to_string(q.Number) + " (" + name + ")";
        const std::string title = ProcessingTitle(q.Number % 1000);
        const std::string mark = title.substr(0, title.find("≫") + std::string("≫").size());
        if (text.find(mark) != std::string::npos && ownTitle.find(mark) != 0)
            return "processing " + std::to_string(q.Number) + " (" + mark + ")";
    }
    return {};
}

} // namespace dv::test
