// ICACLS <folder> /grant <user>:<rights>: access-control entries on folders and files.
#include "host/batch/command_table.h"
#include "host/error.h"
#include "host/host.h"
#include "host/state/shares.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

int icacls(const Invocation& call, Context& ctx) {
  const auto& words = call.words;
  if (words.size() < 3 || !winpath::iequals(words[1].text, "/grant")) {
    ctx.err("Invalid parameter \"" + (words.size() > 1 ? words[1].text : std::string()) + "\"\r\n");
    return 87;
  }
  const auto& path = words[0].text;
  auto& files = ctx.host().files();
  std::string absolute;
  try {
    absolute = files.absolute(path);
    if (!files.exists(absolute)) throw Error("missing");
  } catch (const Error&) {
    ctx.err(path + ": The system cannot find the file specified.\r\n");
    ctx.out("Successfully processed 0 files; Failed processing 1 files\r\n");
    return 2;
  }
  state::AccessLists acl(ctx.host().state());
  for (std::size_t i = 2; i < words.size(); ++i) {
    const auto& grant = words[i].text;
    auto colon = grant.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == grant.size()) {
      ctx.err("Invalid parameter \"" + grant + "\"\r\n");
      return 87;
    }
    acl.grant(absolute, grant.substr(0, colon), grant.substr(colon + 1));
  }
  ctx.out("processed file: " + winpath::strip_backslash(absolute) +
          "\r\nSuccessfully processed 1 files; Failed processing 0 files\r\n");
  return 0;
}

}  // namespace

void add_icacls_command(CommandTable& table) {
  table.add("icacls", icacls);
}

}  // namespace host::batch
