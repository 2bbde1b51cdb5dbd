#include "host/wildcard.h"

#include <string>

#include "host/win_path.h"

namespace host {
namespace {

bool match_from(std::string_view p, std::string_view n) {
  // Iterative glob with back-tracking to the last '*'.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::string p = winpath::upper(pattern);
  std::string n = winpath::upper(name);
  if (p == "*.*" || p == "*") return true;
  // "name.*" also matches "name" itself, and "*." matches names without a dot, as cmd does.
  if (p.size() >= 2 && p.ends_with(".*") && match_from(p.substr(0, p.size() - 2), n)) return true;
  if (p.size() >= 2 && p.ends_with('.') && n.find('.') == std::string::npos)
    return match_from(p.substr(0, p.size() - 1), n);
  return match_from(p, n);
}

}  // namespace host
