/*
 * Splits, joins and compares paths as plain text, without asking the file system. The splitting
 * functions all cut where LastPathSeparator finds the last separator, and IsPathSeparator decides
 * which bytes count, so the platform's rule stays in one place.
 */
#include "platform/PathNames.h"

#include "platform/Ascii.h"

namespace dv {

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

size_t LastPathSeparator(std::string_view path) {
    // Counting from size() down to 1 keeps the unsigned index from wrapping, also for an empty
    // path.
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i - 1;
    return std::string_view::npos;
}

std::string FolderOf(std::string_view path) {
    const size_t sep = LastPathSeparator(path);
    if (sep == std::string_view::npos) return ".";
    if (sep == 0) return std::string(path.substr(0, 1));
    return std::string(path.substr(0, sep));
}

std::string NameOf(std::string_view path) {
    const size_t sep = LastPathSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// "dir/a.csv" gives "dir/" and "a.csv", which concatenate back to the path. `path` must not view
// the text of `folder`, which is overwritten before the name is taken.
bool SplitFolderAndName(std::string_view path, std::string& folder, std::string& name) {
    const size_t sep = LastPathSeparator(path);
    if (sep == std::string_view::npos) {
        folder.clear();
        name.clear();
        return false;
    }
    folder.assign(path.substr(0, sep + 1));
    name.assign(path.substr(sep + 1));
    return true;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsPathSeparator(path.back())) path += PathSeparator();
    path.append(name);
    return path;
}

std::string TrimTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && IsPathSeparator(path.back())) path.remove_suffix(1);
    return std::string(path);
}

bool SamePathText(std::string_view a, std::string_view b) {
#ifdef _WIN32
    return EqualNoCase(a, b);
#else
    return a == b;
#endif
}

// Must fold exactly what SamePathText ignores; change the two together.
std::string PathTextKey(std::string_view path) {
#ifdef _WIN32
    return AsciiLower(path);
#else
    return std::string(path);
#endif
}

} // namespace dv
