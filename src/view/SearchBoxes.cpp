#include "view/SearchBoxes.h"

#include <algorithm>
#include <vector>

namespace dv {

namespace {

// The boxes alive, in the order they were made.
std::vector<SearchBoxes*>& Registered() {
    static std::vector<SearchBoxes*> boxes;
    return boxes;
}

} // namespace

SearchBoxes::SearchBoxes() {
    Registered().push_back(this);
}

SearchBoxes::~SearchBoxes() {
    auto& boxes = Registered();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

SearchBoxes& ShellSearchBoxes() {
    auto& boxes = Registered();
    if (!boxes.empty()) return *boxes.back();
    static SearchBoxes none;
    return none;
}

} // namespace dv
