/*
 * Sets up a throwaway installation for each test, runs the structure engine on it and reads the
 * results back from disk. The constructor prepares the host, the run context and the folders; a
 * test then writes reference tables with ship, starts the engine through engine or upgrade, and
 * compares rows, files, logs and dialog calls. The engine and the readers work on the same host,
 * so a reader sees what was stored rather than what a call returned. Holder stands apart from the
 * fixture and supplies a second process for the tests about tables in use.
 */
#pragma once
// A run on a temporary host for the structure engine: the program folder C:\Velmora\ as the
// default folder, a data folder, a download folder holding a release's reference tables, and
// readers for what the engine left on disk.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clases/dbf.h"
#include "clases/text.h"
#include "fixtures/release_builder.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace testsupport {

inline constexpr const char* kProgramFolder = "C:\\Velmora\\";
inline constexpr const char* kDataFolder = "C:\\Velmora\\data\\";
inline constexpr const char* kDownloadFolder = "C:\\Velmora\\tmp\\20270101103000\\";

// Another process that holds a table open (shared, as the product does) until released.
class Holder {
 public:
  // Two pipes carry the handshake: the child writes one byte to ready once the table is open, then
  // blocks on release. The parent waits on ready, so when the constructor returns the open has
  // either succeeded or failed and a test needs no sleep.
  Holder(const host::FileSystem& files, const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      int status = 1;
      try {
        const xbase::Environment env;
        xbase::Table table = xbase::Table::open(files, path, xbase::OpenMode::shared, env);
        char byte = 1;
        // A result of 0 is the normal release, since the parent sends no byte and only closes its
        // end of the pipe. The table stays open while this read blocks.
        if (::write(ready[1], &byte, 1) == 1 && ::read(release[0], &byte, 1) >= 0) status = 0;
      } catch (...) {
      }
      ::_exit(status);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    // If the open throws, the child exits without writing and this read returns 0, leaving held_
    // false. That works only because the parent has already closed its own copy of ready[1];
    // otherwise the read would never see the end of the pipe.
    held_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  // Closing the pipe must come before waitpid, because the child ends only once its read returns.
  // After the wait the process is gone, so the table is free as soon as a Holder leaves its scope.
  ~Holder() {
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

class StructureFixture : public testing::Test {
 protected:
  explicit StructureFixture(TestHostOptions options = {})
      : test_host_(std::move(options)), run_(test_host_.host(), dialogs_) {
    // The tool takes run_ itself, so it can only be attached once run_ is constructed.
    run_.tool = std::make_unique<velmora::herramientas>(run_);
    run_.tool->seteo();
    files().make_folders(kDataFolder);
    files().make_folders(kDownloadFolder);
  }

  host::FileSystem& files() { return test_host_.host().files(); }
  velmora::dbf engine() { return velmora::dbf(run_); }

  void ship(const ReleaseStructures& release) {
    write_structures(files(), kDownloadFolder, release);
  }
  void upgrade() {
    velmora::dbf(run_).actualizar_estructuras_tablas(kDataFolder, kDownloadFolder, true);
  }

  std::string data(const std::string& name) const { return std::string(kDataFolder) + name; }

  // The columns of a table as stored.
  std::vector<xbase::Field> fields_of(const std::string& path) {
    const xbase::Environment env;
    xbase::Table table = xbase::Table::open(files(), path, xbase::OpenMode::shared, env);
    std::vector<xbase::Field> out = table.structure().fields();
    table.close();
    return out;
  }

  struct StoredRow {
    bool deleted = false;
    std::map<std::string, xbase::Value> values;
  };
  // Every row in record order, deleted ones included.
  std::vector<StoredRow> rows_of(const std::string& path) {
    const xbase::Environment env;
    xbase::Table table = xbase::Table::open(files(), path, xbase::OpenMode::shared, env);
    std::vector<StoredRow> out;
    // Record numbers start at 1, so record r ends up at index r - 1 of the result. An empty table
    // gives an empty vector.
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
      table.go_to(r);
      StoredRow row{table.deleted(), {}};
      for (const xbase::Field& field : table.structure().fields()) {
        row.values[field.name] = table.get(field.name);
      }
      out.push_back(std::move(row));
    }
    table.close();
    return out;
  }

  // Every file of the data folder with its bytes.
  std::map<std::string, std::string> data_files() {
    std::map<std::string, std::string> out;
    for (const host::DirEntry& entry : files().list(kDataFolder, "*.*")) {
      if (!entry.is_folder) out[entry.name] = files().read_file(data(entry.name));
    }
    return out;
  }

  // Names of the files that differ between two snapshots (added and removed ones included).
  static std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                          const std::map<std::string, std::string>& after) {
    // The first pass takes removed and altered files, the second only names that are new, so no
    // name is listed twice. For example, {A, B} against {B with other bytes, C} gives A, B, C.
    std::vector<std::string> out;
    for (const auto& [name, bytes] : before) {
      const auto it = after.find(name);
      if (it == after.end() || it->second != bytes) out.push_back(name);
    }
    for (const auto& [name, bytes] : after) {
      if (!before.contains(name)) out.push_back(name);
    }
    return out;
  }

  // A log that was not written reads as empty, so a test can expect "" without checking for the
  // file first.
  std::string log(const std::string& name) {
    const std::string path = std::string(kProgramFolder) + name;
    return files().file_exists(path) ? files().read_file(path) : std::string();
  }

  std::vector<ui::DialogCall> message_boxes() const {
    std::vector<ui::DialogCall> out;
    for (const auto& call : dialogs_.calls()) {
      if (call.kind == "message_box") out.push_back(call);
    }
    return out;
  }

  // The order of these members matters: run_ is constructed from the host and from dialogs_, so
  // both must be declared before it, and they also outlive it.
  TestHost test_host_;
  ui::ScriptedDialogs dialogs_;
  velmora::RunContext run_;
};

}  // namespace testsupport
