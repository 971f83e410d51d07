#include "common/FileDialogs.h"

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"

namespace dv {

const std::string& DefaultFileFilter() {
    static const std::string filter = "すべてのファイル|*.*||";
    return filter;
}

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= filter.size()) {
        size_t bar = filter.find('|', from);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(from, bar - from));
        from = bar + 1;
    }
    std::vector<FileFilter> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break; // the closing "||"
        out.push_back({parts[i], parts[i + 1]});
    }
    return out;
}

std::string SelectFileToOpen(const std::string& filter, const std::string& title) {
    const auto filters = ParseFileFilter(filter.empty() ? DefaultFileFilter() : filter);
    auto paths =
        App().GetUi().ChooseOpenFiles(nullptr, title.empty() ? "ファイルを指定" : title, filters, "", false);
    return paths.empty() ? std::string() : paths.front();
}

std::string SelectFileToSave(const std::string& filter, const std::string& title,
                             const std::string& defaultExtension, const std::string& defaultName) {
    const auto filters = ParseFileFilter(filter.empty() ? DefaultFileFilter() : filter);
    std::string path = App().GetUi().ChooseSaveFile(nullptr, title.empty() ? "保存するファイルを指定" : title,
                                                    filters, "", defaultName);
    if (path.empty() || defaultExtension.empty()) return path;
    std::string name = GetFileNameFromPath(path), base, ext;
    SplitExtension(name.empty() ? path : name, base, ext);
    if (ext.empty()) path += (defaultExtension.front() == '.' ? "" : ".") + defaultExtension;
    return path;
}

int SelectFilesToOpen(std::string& folder, std::vector<std::string>& names, int type) {
    std::vector<FileFilter> filters;
    if (type == 2) filters = ParseFileFilter("DOCファイル(*.doc, *.docx)|*.doc;*.docx||");
    auto paths = App().GetUi().ChooseOpenFiles(nullptr, "", filters, "", true);
    names.clear();
    folder.clear();
    if (paths.empty()) return 0;
    std::string base, ext;
    for (const auto& p : paths) {
        if (static_cast<int>(names.size()) == MaxFilesAtOnce) {
            MessageBoxById(nullptr, "", 30112, mb::IconError);
            break;
        }
        std::string dir, name = GetFileNameFromPath(p);
        SplitPathParts(p, dir, base, ext);
        if (dir.empty()) continue; // a path without a folder cannot be used
        if (folder.empty()) folder = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
        names.push_back(name);
    }
    return static_cast<int>(names.size());
}

} // namespace dv
