#pragma once
// Windows path texts as the system writes them ("C:\Velmora\data\", "..\x", "\\SRV\share").
// Pure text operations: nothing here touches the disk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::winpath {

bool is_separator(char c);
// "C:\x" or "C:x" -> 'C'; none -> nullopt.
std::optional<char> drive_letter(std::string_view path);
bool is_unc(std::string_view path);       // \\server\share...
bool is_absolute(std::string_view path);  // "C:\..." or UNC
// Joins with exactly one backslash between the parts.
std::string join(std::string_view base, std::string_view name);
// Ensures one trailing backslash (ADDBS).
std::string add_backslash(std::string_view path);
std::string strip_backslash(std::string_view path);
// "C:\a\b.txt" -> "b.txt"; "C:\a\" -> "".
std::string file_name(std::string_view path);
// "C:\a\b.txt" -> "C:\a\" (JUSTPATH with trailing backslash).
std::string parent(std::string_view path);
// "b.txt" -> "txt"; no dot -> "".
std::string extension(std::string_view path);
// "b.txt" -> "b".
std::string stem(std::string_view path);
// Makes a path absolute against `current` (an absolute folder) and removes "." and ".."
// components. Throws host::Error when ".." climbs above the drive root or share.
std::string normalize(std::string_view path, std::string_view current);
// Components of an absolute normalized path after its root ("C:\a\b" -> {"a","b"}).
std::vector<std::string> components(std::string_view normalized);
// Root of an absolute normalized path: "C:\" or "\\server\share\".
std::string root(std::string_view normalized);
// Case-insensitive comparison as Windows does for names (ASCII and Latin-1 letters).
bool iequals(std::string_view a, std::string_view b);
std::string upper(std::string_view text);
std::string lower(std::string_view text);

}  // namespace host::winpath
