#include "host/win_path.h"

#include <algorithm>

#include "host/error.h"

namespace host::winpath {
namespace {

// Folds ASCII and the Latin-1 letters of UTF-8 (two-byte sequences C3 80..C3 BF).
std::string fold(std::string_view text, bool to_upper) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      out[i] = static_cast<char>(to_upper ? std::toupper(c) : std::tolower(c));
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      // U+00E0..U+00FE (lower) <-> U+00C0..U+00DE (upper), except the division/multiplication
      // signs.
      if (to_upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
      if (!to_upper && d >= 0x80 && d <= 0x9E && d != 0x97)
        out[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return out;
}

}  // namespace

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

std::optional<char> drive_letter(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return std::nullopt;
}

bool is_unc(std::string_view path) {
  return path.size() > 2 && is_separator(path[0]) && is_separator(path[1]);
}

bool is_absolute(std::string_view path) {
  return is_unc(path) || (drive_letter(path) && path.size() >= 3 && is_separator(path[2]));
}

std::string join(std::string_view base, std::string_view name) {
  if (base.empty()) return std::string(name);
  std::string out = add_backslash(base);
  while (!name.empty() && is_separator(name.front())) name.remove_prefix(1);
  out += name;
  return out;
}

std::string add_backslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && !is_separator(out.back()) && !(out.size() == 2 && out[1] == ':')) out += '\\';
  if (out.size() == 2 && out[1] == ':') out += '\\';
  return out;
}

std::string strip_backslash(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && is_separator(out.back()) && !(out.size() == 3 && out[1] == ':'))
    out.pop_back();
  return out;
}

std::string file_name(std::string_view path) {
  auto pos = path.find_last_of("\\/:");
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string parent(std::string_view path) {
  auto pos = path.find_last_of("\\/:");
  if (pos == std::string_view::npos) return {};
  std::string out(path.substr(0, pos + 1));
  if (out.back() == ':') out += '\\';
  return out;
}

std::string extension(std::string_view path) {
  std::string name = file_name(path);
  auto pos = name.rfind('.');
  return pos == std::string::npos ? std::string() : name.substr(pos + 1);
}

std::string stem(std::string_view path) {
  std::string name = file_name(path);
  auto pos = name.rfind('.');
  return pos == std::string::npos ? name : name.substr(0, pos);
}

std::string root(std::string_view normalized) {
  if (is_unc(normalized)) {
    // Server and share make the root.
    std::size_t server_end = normalized.find_first_of("\\/", 2);
    if (server_end == std::string_view::npos) return add_backslash(normalized);
    std::size_t share_end = normalized.find_first_of("\\/", server_end + 1);
    std::string r(
        normalized.substr(0, share_end == std::string_view::npos ? normalized.size() : share_end));
    return add_backslash(r);
  }
  if (auto letter = drive_letter(normalized)) return std::string(1, *letter) + ":\\";
  return {};
}

std::vector<std::string> components(std::string_view normalized) {
  std::string r = root(normalized);
  std::string_view rest = normalized.substr(std::min(r.size(), normalized.size()));
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || is_separator(rest[i])) {
      if (i > start) parts.emplace_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string normalize(std::string_view path, std::string_view current) {
  std::string full;
  if (is_absolute(path)) {
    full = path;
  } else if (auto letter = drive_letter(path)) {
    // "C:name" is relative to the current folder when it is on that drive.
    auto cur_letter = drive_letter(current);
    std::string base =
        (cur_letter == letter) ? std::string(current) : std::string(1, *letter) + ":\\";
    full = join(base, path.substr(2));
  } else if (!path.empty() && is_separator(path[0])) {
    full = root(current) + std::string(path.substr(1));
  } else {
    full = join(current, path);
  }
  std::string r = root(full);
  if (r.empty()) throw Error("The path is not valid: " + std::string(path));
  std::vector<std::string> out;
  for (auto& part : components(full)) {
    if (part == ".") continue;
    if (part == "..") {
      if (out.empty()) throw Error("The path climbs above its drive root: " + std::string(path));
      out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string result = r;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i) result += '\\';
    result += out[i];
  }
  if (!out.empty() && !full.empty() && is_separator(full.back())) result += '\\';
  return result;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return fold(a, true) == fold(b, true);
}

std::string upper(std::string_view text) {
  return fold(text, true);
}
std::string lower(std::string_view text) {
  return fold(text, false);
}

}  // namespace host::winpath
