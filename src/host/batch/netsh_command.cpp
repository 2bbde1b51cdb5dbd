// netsh advfirewall firewall add rule | delete rule | set rule: rules and rule groups of the
// host's firewall. Values may stand in single quotes ("group='File and Printer Sharing'").
#include <algorithm>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "host/batch/command_table.h"
#include "host/host.h"
#include "host/state/firewall.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

using Values = std::map<std::string, std::string>;  // lower-case key -> value

// The single failure status here: wrong usage, no matching rule and an unknown command all return
// it.
constexpr int kFailed = 1;

// key=value words; a value that opens a single quote runs to the word that closes it.
std::optional<Values> values_of(const std::vector<Word>& words, std::size_t from, std::size_t to) {
  // Reads the words in [from, to). Gives nullopt when a word has no "=", has nothing before it, or
  // opens a quote that is not closed before `to`. If a key comes twice, the later value wins.
  Values values;
  for (std::size_t i = from; i < to; ++i) {
    std::string word = words[i].text;
    auto equals = word.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    auto key = winpath::lower(word.substr(0, equals));
    auto value = word.substr(equals + 1);
    if (!value.empty() && value.front() == '\'') {
      // The size test keeps a lone quote from counting as its own closing quote. For
      // "group='File", "and", "Printer", "Sharing'" the loop joins three more words with single
      // blanks, and the quotes are then cut off, leaving "File and Printer Sharing".
      while ((value.size() < 2 || value.back() != '\'') && i + 1 < to)
        value += " " + words[++i].text;
      if (value.size() < 2 || value.back() != '\'') return std::nullopt;
      value = value.substr(1, value.size() - 2);
    }
    values[key] = value;
  }
  return values;
}

int invalid(Context& ctx, std::string_view usage) {
  ctx.err(fmt::format("A specified value is not valid.\r\n\r\nUsage: {}\r\n\r\n", usage));
  return kFailed;
}

int no_match(Context& ctx) {
  ctx.err("\r\nNo rules match the specified criteria.\r\n\r\n");
  return kFailed;
}

// Three outcomes: nullopt means neither word was given, which the callers must treat as bad usage
// and not as "no".
std::optional<bool> yes_no(const std::string& text) {
  if (winpath::iequals(text, "yes")) return true;
  if (winpath::iequals(text, "no")) return false;
  return std::nullopt;
}

// Checks every value before the firewall is touched, so a refused command adds nothing.
int add_rule(const Values& v, Context& ctx) {
  constexpr std::string_view usage =
      "add rule name=<string> dir=in|out action=allow|block|bypass [program=<path>] "
      "[enable=yes|no] [protocol=tcp|udp|any] [localport=<port>]";
  static constexpr std::string_view known[] = {"name",     "dir",       "action",
                                               "protocol", "localport", "program",
                                               "enable",   "profile",   "description"};
  // values_of() has already put the keys in lower case, so a plain comparison is enough. One
  // unknown key refuses the whole rule.
  for (const auto& [key, value] : v) {
    if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
      return invalid(ctx, usage);
    }
  }
  state::FirewallRule rule;
  // A missing key reads as an empty string, so an absent name, dir or action fails the same test
  // below as a wrong one.
  auto get = [&](const char* key) { return v.contains(key) ? v.at(key) : std::string(); };
  rule.name = get("name");
  rule.direction = winpath::lower(get("dir"));
  rule.action = winpath::lower(get("action"));
  if (rule.name.empty() || (rule.direction != "in" && rule.direction != "out") ||
      (rule.action != "allow" && rule.action != "block" && rule.action != "bypass")) {
    return invalid(ctx, usage);
  }
  // Set only when given; otherwise the rule keeps the default protocol of FirewallRule, and the
  // port check below tests that default.
  if (v.contains("protocol")) rule.protocol = winpath::lower(get("protocol"));
  rule.local_port = get("localport");
  // A port has meaning only for tcp and udp, so "protocol=any localport=80" is refused.
  if (!rule.local_port.empty() && rule.protocol != "tcp" && rule.protocol != "udp") {
    return invalid(ctx, usage);
  }
  rule.program = get("program");
  if (v.contains("enable")) {
    auto enabled = yes_no(get("enable"));
    if (!enabled) return invalid(ctx, usage);
    rule.enabled = *enabled;
  }
  state::Firewall(ctx.host().state()).add(rule);
  ctx.out("Ok.\r\n\r\n");
  return 0;
}

int delete_rule(const Values& v, Context& ctx) {
  if (!v.contains("name")) return invalid(ctx, "delete rule name=<string> [dir=in|out]");
  // Stays unset when no dir is given, which remove() receives as distinct from "in" or "out".
  std::optional<std::string> direction;
  if (v.contains("dir")) direction = winpath::lower(v.at("dir"));
  int removed = state::Firewall(ctx.host().state()).remove(v.at("name"), direction);
  if (removed == 0) return no_match(ctx);
  ctx.out(fmt::format("\r\nDeleted {} rule(s).\r\nOk.\r\n\r\n", removed));
  return 0;
}

// Takes the raw words because "new" divides them: what stands before it selects the rules, what
// follows is the change. "new" has no "=", so values_of() would refuse the undivided list.
int set_rule(const std::vector<Word>& words, std::size_t from, Context& ctx) {
  constexpr std::string_view usage = "set rule group=<string> | name=<string> new enable=yes|no";
  std::size_t split = from;
  while (split < words.size() && !winpath::iequals(words[split].text, "new")) ++split;
  if (split == words.size()) return invalid(ctx, usage);
  auto which = values_of(words, from, split);
  auto changes = values_of(words, split + 1, words.size());
  // Exactly one selector and one change are accepted: "name=Web new enable=yes" passes, while
  // adding "dir=in" on either side gives the usage text.
  if (!which || !changes || which->size() != 1 || changes->size() != 1 ||
      !changes->contains("enable")) {
    return invalid(ctx, usage);
  }
  auto enabled = yes_no(changes->at("enable"));
  if (!enabled) return invalid(ctx, usage);
  state::Firewall firewall(ctx.host().state());
  if (which->contains("group")) {
    if (!firewall.set_group_enabled(which->at("group"), *enabled)) return no_match(ctx);
    ctx.out("\r\nUpdated rules of the group.\r\nOk.\r\n\r\n");
    return 0;
  }
  if (!which->contains("name")) return invalid(ctx, usage);
  // The result is a count, and zero is reported as no match, unlike the group call above, which
  // only tells whether it succeeded.
  int changed = firewall.set_enabled(which->at("name"), *enabled);
  if (changed == 0) return no_match(ctx);
  ctx.out(fmt::format("\r\nUpdated {} rule(s).\r\nOk.\r\n\r\n", changed));
  return 0;
}

int netsh(const Invocation& call, Context& ctx) {
  const auto& w = call.words;
  auto is = [&](std::size_t i, std::string_view text) {
    return i < w.size() && winpath::iequals(w[i].text, text);
  };
  if (!is(0, "advfirewall") || !is(1, "firewall") || !is(3, "rule")) {
    std::string text;
    for (const auto& word : w) text += (text.empty() ? "" : " ") + word.text;
    ctx.err("The following command was not found: " + text + ".\r\n");
    return kFailed;
  }
  // "set" must branch off before values_of() runs on the whole tail. The test for "rule" at index
  // 3 ensures at least four words, so starting at index 4 stays within the list or at its end.
  if (is(2, "set")) return set_rule(w, 4, ctx);
  auto values = values_of(w, 4, w.size());
  if (!values) return invalid(ctx, "add|delete|set rule <key>=<value> ...");
  if (is(2, "add")) return add_rule(*values, ctx);
  if (is(2, "delete")) return delete_rule(*values, ctx);
  ctx.err("The following command was not found: advfirewall firewall " + w[2].text + " rule.\r\n");
  return kFailed;
}

}  // namespace

void add_netsh_command(CommandTable& table) {
  table.add("netsh", netsh);
}

}  // namespace host::batch
