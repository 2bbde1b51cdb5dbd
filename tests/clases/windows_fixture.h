#pragma once
// A run on a temporary host for the Windows integration classes: the machine "CENTRAL", the
// user "operador", a TEMP folder with a blank in its path, the network lookups installed and
// the application object created.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "clases/app.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/state/mapped_drives.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"

namespace testsupport {

inline TestHostOptions windows_host_options(const std::string& extra = {}) {
  TestHostOptions options;
  options.extra_toml =
      "[host.facts]\ncomputer_name = \"CENTRAL\"\nuser_name = \"operador\"\n"
      "temp = 'C:\\Users\\operador\\Temp Dir'\n" +
      extra;
  return options;
}

class WindowsRun : public testing::Test {
 protected:
  explicit WindowsRun(const std::string& extra_toml = {})
      : test_host_(windows_host_options(extra_toml)), run_(test_host_.host(), dialogs_) {
    run_.tool = std::make_unique<velmora::herramientas>(run_);
    run_.oapp = std::make_unique<velmora::app>(run_);
    run_.oapp->carpeta_exe = "C:\\Velmora\\";
    run_.oapp->carpeta_datos_sistema = "C:\\Velmora\\data\\";
  }

  host::Host& host() { return test_host_.host(); }
  host::FileSystem& files() { return test_host_.host().files(); }
  velmora::app& oapp() { return *run_.oapp; }

  void write(const std::string& path, const std::string& bytes) {
    files().make_folders(host::winpath::parent(files().absolute(path)));
    files().write_file(path, bytes);
  }
  std::string read(const std::string& path) { return files().read_file(path); }

  // Waits for something that a command started without waiting does on its own.
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }

  std::vector<std::string> dialog_texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& call : dialogs_.calls())
      if (call.kind == kind) out.push_back(call.text);
    return out;
  }

  TestHost test_host_;
  ui::ScriptedDialogs dialogs_;
  velmora::RunContext run_;
};

}  // namespace testsupport
