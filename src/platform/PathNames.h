// What separates the parts of a path on this system, and the few ways the program takes a
// path apart and puts one together. Every split and join of a path goes through here.
//
// On Linux only '/' separates: a 0x5C byte is a byte of a name, the second byte of a
// CP932 character (ソ, 表, 能, 十 …) or a "\" of an ASCII name ("a\b.csv"). On Windows
// '\' and '/' both separate. Texts that are not paths of this system (a data value made a
// file name, a name a user typed for another system) are not split here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

// The separator written between a folder and a name ('/' on Linux, '\' on Windows).
char PathSeparator();

// Whether the byte separates the parts of a path on this system.
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// The index of the path's last separator; npos when it has none.
size_t LastPathSeparator(std::string_view path);

// The folder part without its trailing separator: the root itself for a name in the
// root, "." for a path without a separator.
std::string FolderOf(std::string_view path);

// The part after the last separator; the whole path when it has none.
std::string NameOf(std::string_view path);

// Splits at the last separator: the folder keeps its trailing separator. False (both
// empty) when the path has no separator.
bool SplitFolderAndName(std::string_view path, std::string& folder, std::string& name);

// The folder, one separator and the name; no separator is added after an empty folder
// or one that ends in a separator.
std::string JoinPath(std::string_view folder, std::string_view name);

// The path without trailing separators; a path of separators only keeps its first.
std::string TrimTrailingSeparators(std::string_view path);

// Whether two paths name one entry by their text, as this system's names compare: byte
// for byte on Linux, where "a.csv" and "A.csv" are two files; without the case of A-Z
// on Windows, where they are one. Lists that take each file once compare here.
bool SamePathText(std::string_view a, std::string_view b);

// A text that two paths share exactly when SamePathText holds: a key for sets and maps.
std::string PathTextKey(std::string_view path);

} // namespace dv
