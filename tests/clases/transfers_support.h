#pragma once
// A run over a temporary host for the transfer classes' tests, and native file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fixtures/test_host.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"

namespace transfers {

struct ClassRun {
  explicit ClassRun(testsupport::TestHostOptions options = {})
      : host(std::move(options)), run(host.host(), dialogs) {}

  // Writes a file at a Windows path below C:.
  void put(const std::string& windows_path, const std::string& bytes) {
    std::string native = host.native(windows_path);
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    std::ofstream(native, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string read(const std::string& windows_path) const {
    std::ifstream in(host.native(windows_path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool exists(const std::string& windows_path) { return host.host().files().exists(windows_path); }
  // The message boxes shown so far.
  std::vector<ui::DialogCall> boxes() const {
    std::vector<ui::DialogCall> out;
    for (const auto& call : dialogs.calls())
      if (call.kind == "message_box") out.push_back(call);
    return out;
  }

  testsupport::TestHost host;
  ui::ScriptedDialogs dialogs;
  velmora::RunContext run;
};

}  // namespace transfers
