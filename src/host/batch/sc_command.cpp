// sc config|start|stop|delete|query <service>: the service control manager of the host.
#include <fmt/format.h>

#include "host/batch/command_table.h"
#include "host/host.h"
#include "host/state/services.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

std::string_view error_text(int code) {
  switch (code) {
    case state::kServiceDoesNotExist:
      return "The specified service does not exist as an installed service.";
    case state::kServiceAlreadyRunning:
      return "An instance of the service is already running.";
    case state::kServiceNotActive:
      return "The service has not been started.";
    case state::kServiceMarkedForDelete:
      return "The specified service has been marked for deletion.";
    case state::kServiceCannotStart:
      return "The service did not respond to the start or control request in a timely fashion.";
    case state::kProcessTerminated:
      return "The process terminated unexpectedly.";
    case 1058:
      return "The service cannot be started, either because it is disabled or because it has no "
             "enabled devices associated with it.";
    case 2:
      return "The system cannot find the file specified.";
    default:
      return "The operation failed.";
  }
}

int failed(Context& ctx, std::string_view call, int code) {
  ctx.err(fmt::format("[SC] {} FAILED {}:\r\n\r\n{}\r\n\r\n", call, code, error_text(code)));
  return code;
}

void print_status(Context& ctx, const state::ServiceInfo& info) {
  ctx.out(fmt::format(
      "\r\nSERVICE_NAME: {}\r\n        TYPE               : 10  WIN32_OWN_PROCESS\r\n"
      "        STATE              : {}\r\n        WIN32_EXIT_CODE    : 0  (0x0)\r\n\r\n",
      info.name, info.running ? "4  RUNNING" : "1  STOPPED"));
}

int sc(const Invocation& call, Context& ctx) {
  const auto& w = call.words;
  if (w.size() < 2) {
    ctx.err(
        "DESCRIPTION:\r\n        SC is a command line program used for communicating with the\r\n"
        "        Service Control Manager and services.\r\nUSAGE:\r\n"
        "        sc <server> [command] [service name] <option1> <option2>...\r\n");
    return 1639;
  }
  auto verb = winpath::lower(w[0].text);
  const auto& name = w[1].text;
  state::Services services(ctx.host());
  if (verb == "query") {
    auto info = services.find(name);
    if (!info)
      return failed(ctx, "EnumQueryServicesStatus:OpenService", state::kServiceDoesNotExist);
    print_status(ctx, *info);
    return 0;
  }
  if (verb == "config") {
    // "start= demand": the value follows as a word of its own, as sc requires.
    std::optional<state::StartType> type;
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (winpath::iequals(w[i].text, "start=") && i + 1 < w.size()) {
        type = state::start_type_from(w[++i].text);
        if (!type) break;
      } else {
        type.reset();
        break;
      }
    }
    if (!type) {
      ctx.err(
          "[SC] ChangeServiceConfig: the option or its value is not valid.\r\n"
          "USAGE:\r\n        sc <server> config [service name] start= <auto|demand|disabled>\r\n");
      return 1639;
    }
    if (int code = services.set_start_type(name, *type); code != 0) {
      return failed(ctx, "OpenService", code);
    }
    ctx.out("[SC] ChangeServiceConfig SUCCESS\r\n");
    return 0;
  }
  if (verb == "start" || verb == "stop") {
    bool start = verb == "start";
    if (!services.find(name)) return failed(ctx, "OpenService", state::kServiceDoesNotExist);
    int code = start ? services.start(name) : services.stop(name);
    if (code != 0) return failed(ctx, start ? "StartService" : "ControlService", code);
    print_status(ctx, *services.find(name));
    return 0;
  }
  if (verb == "delete") {
    int code = services.remove(name);
    if (code == state::kServiceDoesNotExist) return failed(ctx, "OpenService", code);
    if (code != 0) return failed(ctx, "DeleteService", code);
    ctx.out("[SC] DeleteService SUCCESS\r\n");
    return 0;
  }
  ctx.err("ERROR:  Unrecognized command\r\n");
  return 1639;
}

}  // namespace

void add_sc_command(CommandTable& table) {
  table.add("sc", sc);
}

}  // namespace host::batch
