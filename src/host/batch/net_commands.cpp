// NET USE (map, list and remove network drives), NET SHARE and NET START / NET STOP.
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "host/batch/command_table.h"
#include "host/error.h"
#include "host/host.h"
#include "host/state/mapped_drives.h"
#include "host/state/services.h"
#include "host/state/shares.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

// The exit status of a NET request that was understood but failed. A request that is only answered
// with the syntax text returns 1 instead, so a batch can tell the two apart.
constexpr int kNetFailed = 2;

// The number only goes into the message: system errors 53 and 85 both end with exit status 2.
int system_error(Context& ctx, int number, std::string_view text) {
  ctx.err(fmt::format("System error {} has occurred.\r\n\r\n{}\r\n\r\n", number, text));
  return kNetFailed;
}

int net_error(Context& ctx, std::string_view text, int help) {
  ctx.err(fmt::format("{}\r\n\r\nMore help is available by typing NET HELPMSG {}.\r\n\r\n", text,
                      help));
  return kNetFailed;
}

// Takes exactly a letter and a colon, and gives the letter in upper case: "z:" gives 'Z', while
// "Z:\" and "ZZ:" give nullopt.
std::optional<char> drive_of(std::string_view word) {
  if (word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]))) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  }
  return std::nullopt;
}

// The part of an option after its colon: "/user:x" -> "x".
std::optional<std::string> option_value(std::string_view word, std::string_view option) {
  // The option is compared without regard to case and must include its colon. "/user:" with
  // nothing after it gives an empty string, not nullopt, so it still counts as the option.
  if (word.size() < option.size() || !winpath::iequals(word.substr(0, option.size()), option)) {
    return std::nullopt;
  }
  return std::string(word.substr(option.size()));
}

bool drive_in_use(const Host& host, char letter) {
  return state::drive_letter_in_use(host, letter);
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  // The blank goes in before the padding, so a text too wide for its column still stands apart
  // from the next one: "OK" at width 13 gives 13 characters, a 30-character name at width 26 gives
  // 31.
  out += ' ';
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

int list_connections(Context& ctx) {
  auto drives = state::MappedDrives(ctx.host().state()).list();
  std::string text = "New connections will be remembered.\r\n\r\n";
  if (drives.empty()) {
    ctx.out(text + "There are no entries in the list.\r\n\r\n");
    return 0;
  }
  text += "\r\nStatus       Local     Remote                    Network\r\n\r\n";
  text += std::string(79, '-') + "\r\n";
  for (const auto& d : drives) {
    // The status is worked out anew for each listing and is not stored with the drive, so a
    // mapping whose share no longer resolves stays in the list as "Unavailable".
    bool reachable = state::resolve_share(ctx.host(), d.remote).has_value();
    text += padded(reachable ? "OK" : "Unavailable", 13) +
            padded(std::string(1, d.letter) + ":", 10) + padded(d.remote, 26) +
            "Microsoft Windows Network\r\n";
  }
  ctx.out(text + "The command completed successfully.\r\n\r\n");
  return 0;
}

// Reads all the words first and acts afterwards, so an unknown option returns before any mapping
// has changed. Options may stand anywhere; the other words are told apart by their form and by
// what has been found so far: device, then UNC path, then password.
int net_use(const std::vector<Word>& words, Context& ctx) {
  std::optional<char> drive;
  std::string remote;
  std::string user;
  bool have_password = false;
  bool persistent = false;
  bool remove = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const auto& text = words[i].text;
    // A word that began with a quote is not an option, so a password such as "/abc" can be given
    // in quotes.
    if (!words[i].leading_quote && !text.empty() && text.front() == '/') {
      if (auto value = option_value(text, "/user:")) {
        user = *value;
      } else if (auto value = option_value(text, "/persistent:")) {
        persistent = winpath::iequals(*value, "yes");
      } else if (winpath::iequals(text, "/delete") || winpath::iequals(text, "/d")) {
        remove = true;
      } else {
        ctx.err(
            "The syntax of this command is:\r\n\r\nNET USE\r\n[devicename | *] "
            "[\\\\computername\\sharename[\\volume] [password | *]]\r\n"
            "        [/USER:[domainname\\]username]\r\n        [/PERSISTENT:{YES | NO}]\r\n"
            "        [/DELETE]\r\n\r\n");
        return 1;
      }
    } else if (!drive && remote.empty() && (drive_of(text) || text == "*")) {
      // '*' is kept as a marker for "choose a letter" and must be replaced by a real letter before
      // the drive is looked up or stored.
      drive = text == "*" ? std::optional<char>('*') : drive_of(text);
    } else if (remote.empty() && winpath::is_unc(text)) {
      remote = winpath::strip_backslash(text);
    } else if (!have_password) {
      have_password = true;  // checked by the server alone; never kept
    }
  }
  state::MappedDrives drives(ctx.host().state());
  if (remove) {
    // Removal needs a definite letter. The marker '*' is refused before remove() is called, and a
    // letter without a mapping gives the same error.
    if (!drive || *drive == '*' || !drives.remove(*drive)) {
      return net_error(ctx, "The network connection could not be found.", 2250);
    }
    ctx.out(fmt::format("{}: was deleted successfully.\r\n\r\n", *drive));
    return 0;
  }
  if (!drive && remote.empty()) return list_connections(ctx);
  if (remote.empty()) return net_error(ctx, "The network connection could not be found.", 2250);
  if (drive && *drive == '*') {
    drive.reset();
    // The search runs downwards and the first free letter wins: with Z: in use and Y: free, the
    // share gets Y:. A, B and C are not offered.
    for (char letter = 'Z'; letter >= 'D'; --letter) {
      if (!drive_in_use(ctx.host(), letter)) {
        drive = letter;
        break;
      }
    }
    if (!drive) return system_error(ctx, 85, "The local device name is already in use.");
  }
  if (drive && drive_in_use(ctx.host(), *drive)) {
    return system_error(ctx, 85, "The local device name is already in use.");
  }
  // The path starts with two backslashes, which are cut off first: "\\srv\data" becomes
  // "srv\data", then server "srv" and share "data".
  auto rest = std::string_view(remote).substr(2);
  auto server = rest.substr(0, rest.find('\\'));
  if (!state::is_this_machine(ctx.host().facts(), server)) {
    return system_error(ctx, 53, "The network path was not found.");
  }
  auto share = state::Shares(ctx.host().state()).find(rest.substr(rest.find('\\') + 1));
  // Both lookups must succeed: find() supplies the share's grants for the check below, and
  // resolve_share() confirms that the whole remote path leads somewhere.
  if (!share || !state::resolve_share(ctx.host(), remote)) {
    return system_error(ctx, 67, "The network name cannot be found.");
  }
  if (!user.empty() && !share->grants.empty()) {
    // A grant may name the account with or without its domain, so both forms are compared:
    // "srv\bob" matches a grant to "bob" as well as one to "srv\bob". Only the name counts here,
    // not the access level.
    auto account = user.substr(user.rfind('\\') == std::string::npos ? 0 : user.rfind('\\') + 1);
    bool granted = false;
    for (const auto& g : share->grants) {
      granted = granted || winpath::iequals(g.user, account) || winpath::iequals(g.user, user) ||
                winpath::iequals(g.user, "Everyone");
    }
    if (!granted) return system_error(ctx, 5, "Access is denied.");
  }
  // Without a device name the checks above still decide the exit status, but no mapping is
  // recorded.
  if (drive) drives.add({*drive, remote, user, persistent});
  if (drive && persistent) {
    ctx.out(fmt::format("Drive {}: is now connected to {}.\r\n\r\n", *drive, remote));
  }
  ctx.out("The command completed successfully.\r\n\r\n");
  return 0;
}

int list_shares(Context& ctx) {
  std::string text = "\r\nShare name   Resource                        Remark\r\n\r\n";
  text += std::string(79, '-') + "\r\n";
  for (const auto& share : state::Shares(ctx.host().state()).list()) {
    text += padded(share.name, 13) + share.path + "\r\n";
  }
  ctx.out(text + "The command completed successfully.\r\n\r\n");
  return 0;
}

// The first word after the verb chooses the work: with "=" in it a share is created, without one
// an existing share is shown or deleted.
int net_share(const std::vector<Word>& words, Context& ctx) {
  if (words.size() == 1) return list_shares(ctx);
  state::Shares shares(ctx.host().state());
  const auto& first = words[1].text;
  auto equals = first.find('=');
  if (equals == std::string::npos) {
    if (words.size() == 3 && winpath::iequals(words[2].text, "/delete")) {
      if (!shares.remove(first))
        return net_error(ctx, "This shared resource does not exist.", 2310);
      ctx.out(first + " was deleted successfully.\r\n\r\n");
      return 0;
    }
    auto share = shares.find(first);
    if (!share) return net_error(ctx, "This shared resource does not exist.", 2310);
    ctx.out(
        fmt::format("Share name        {}\r\nPath              {}\r\n\r\n"
                    "The command completed successfully.\r\n\r\n",
                    share->name, share->path));
    return 0;
  }
  state::Share share;
  // The split is at the first "=", so the path itself may contain more of them.
  share.name = first.substr(0, equals);
  auto path = first.substr(equals + 1);
  for (std::size_t i = 2; i < words.size(); ++i) {
    auto grant = option_value(words[i].text, "/grant:");
    if (!grant) {
      ctx.err(
          "The syntax of this command is:\r\n\r\nNET SHARE\r\nsharename\r\n"
          "          sharename=drive:path [/GRANT:user,[READ | CHANGE | FULL]]\r\n\r\n");
      return 1;
    }
    // The last comma separates user from access: "/grant:srv\bob,full" is stored as user "srv\bob"
    // with access "FULL".
    auto comma = grant->rfind(',');
    if (comma == std::string::npos) return system_error(ctx, 87, "The parameter is incorrect.");
    share.grants.push_back({grant->substr(0, comma), winpath::upper(grant->substr(comma + 1))});
  }
  auto& files = ctx.host().files();
  // A path that absolute() rejects with an Error and a folder that does not exist are reported
  // alike; the throw below only leads to the shared handler.
  try {
    auto absolute = files.absolute(path);
    if (!files.folder_exists(absolute)) throw Error("missing");
    // A drive root such as "C:\" is three characters long and keeps its backslash, because "C:"
    // alone would not name the root. Longer paths lose a trailing one.
    share.path = absolute.size() > 3 ? winpath::strip_backslash(absolute) : absolute;
  } catch (const Error&) {
    return system_error(ctx, 2, "The system cannot find the file specified.");
  }
  if (shares.add(share) != 0) return system_error(ctx, 2118, "The name has already been shared.");
  ctx.out(share.name + " was shared successfully.\r\n\r\n");
  return 0;
}

// Serves both NET START and NET STOP. The service is looked up once, before anything changes, so
// info->running is the state before the request.
int net_service(const std::vector<Word>& words, Context& ctx, bool start) {
  if (words.size() < 2) {
    ctx.out("These Windows services are started:\r\n\r\n");
    for (const auto& s : state::Services(ctx.host()).list()) {
      if (s.running) ctx.out("   " + s.name + "\r\n");
    }
    ctx.out("\r\nThe command completed successfully.\r\n\r\n");
    return 0;
  }
  std::string name;
  // A service name with blanks may be typed without quotes: the words Print and Spooler are joined
  // to "Print Spooler".
  for (std::size_t i = 1; i < words.size(); ++i) name += (i > 1 ? " " : "") + words[i].text;
  state::Services services(ctx.host());
  auto info = services.find(name);
  if (!info) return net_error(ctx, "The service name is invalid.", 2185);
  if (start) {
    if (info->running)
      return net_error(ctx, "The requested service has already been started.", 2182);
    ctx.out("The " + info->name + " service is starting.\r\n");
    if (const int code = services.start(name); code != 0) {
      ctx.err("The " + info->name + " service could not be started.\r\n\r\n");
      // This one code gets the system error text as well; other failures end after the "could not
      // be started" line. The exit status is 2 either way.
      if (code == state::kProcessTerminated) {
        ctx.err("A system error has occurred.\r\n\r\n");
        return system_error(ctx, code, "The process terminated unexpectedly.");
      }
      return kNetFailed;
    }
    ctx.out("The " + info->name + " service was started successfully.\r\n\r\n");
    return 0;
  }
  if (!info->running) return net_error(ctx, "The " + info->name + " service is not started.", 3521);
  ctx.out("The " + info->name + " service is stopping.\r\n");
  if (services.stop(name) != 0) {
    ctx.err("The " + info->name + " service could not be stopped.\r\n\r\n");
    return kNetFailed;
  }
  ctx.out("The " + info->name + " service was stopped successfully.\r\n\r\n");
  return 0;
}

// Passes on the full word list, verb included, which is why the handlers start reading at index 1.
int net(const Invocation& call, Context& ctx) {
  const auto& words = call.words;
  if (words.empty()) {
    ctx.err(
        "The syntax of this command is:\r\n\r\nNET\r\n    [ SHARE | START | STOP | USE ]\r\n\r\n");
    return 1;
  }
  auto verb = winpath::lower(words[0].text);
  if (verb == "use") return net_use(words, ctx);
  if (verb == "share") return net_share(words, ctx);
  if (verb == "start") return net_service(words, ctx, true);
  if (verb == "stop") return net_service(words, ctx, false);
  ctx.err(
      "The syntax of this command is:\r\n\r\nNET\r\n    [ SHARE | START | STOP | USE ]\r\n\r\n");
  return 1;
}

}  // namespace

void add_net_commands(CommandTable& table) {
  table.add("net", net);
}

}  // namespace host::batch
