#pragma once
// A run on a temporary host: the run context with scripted dialogs, the cipher component
// registered, and builders for the small DBF tables the start-up classes read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/cryp.h"
#include "fixtures/test_host.h"
#include "herramientas.h"
#include "host/cryptor/cryptor.h"
#include "run_context.h"
#include "ui/scripted_dialogs.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace testsupport {

using Row = std::vector<xbase::Assignment>;

inline xbase::FieldSpec text_column(std::string name, int width) {
  xbase::FieldSpec spec;
  spec.name = std::move(name);
  spec.type = xbase::FieldType::character;
  spec.width = width;
  return spec;
}

inline xbase::FieldSpec column(std::string name, xbase::FieldType type, int width = 0,
                               int decimals = 0) {
  xbase::FieldSpec spec;
  spec.name = std::move(name);
  spec.type = type;
  spec.width = width;
  spec.decimals = decimals;
  return spec;
}

class RunFixture : public testing::Test {
 protected:
  explicit RunFixture(TestHostOptions options = {})
      : test_host_(std::move(options)), run_(test_host_.host(), dialogs_) {}

  host::Host& host() { return test_host_.host(); }
  host::FileSystem& files() { return test_host_.host().files(); }

  void register_cryptor() {
    host().com().register_class(host::Cryptor::kProgId, "C:\\Windows\\System32\\cryptor.dll");
  }
  // The globals the entry creates before any other class runs.
  void create_globals() {
    run_.tool = std::make_unique<velmora::herramientas>(run_);
    run_.oapp = std::make_unique<velmora::app>(run_);
  }

  // A DBF table at a Windows path with the rows given; `deleted` lists rows (from 1) marked
  // deleted.
  void make_table(const std::string& path, const std::vector<xbase::FieldSpec>& columns,
                  const std::vector<Row>& rows, const std::vector<std::uint32_t>& deleted = {}) {
    const xbase::Environment env = xbase::Environment::working();
    if (files().file_exists(path)) files().remove_file(path);
    xbase::Table table = xbase::Table::create(files(), path, columns, env);
    for (const Row& row : rows) table.append(row);
    for (std::uint32_t recno : deleted) {
      table.go_to(recno);
      table.mark_deleted();
    }
    table.close();
  }

  // Every row of a table in record order, deleted ones included, as (deleted, field values).
  struct StoredRow {
    bool deleted;
    xbase::Value value;
  };
  std::vector<StoredRow> column_values(const std::string& path, const std::string& field) {
    const xbase::Environment env;
    xbase::Table table = xbase::Table::open(files(), path, xbase::OpenMode::shared, env);
    std::vector<StoredRow> out;
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
      table.go_to(r);
      out.push_back({table.deleted(), table.get(field)});
    }
    table.close();
    return out;
  }

  std::string encipher(const std::string& text) {
    register_cryptor();
    return velmora::cryp(run_).encriptar(text);
  }

  std::vector<std::string> message_texts() const {
    std::vector<std::string> out;
    for (const auto& call : dialogs_.calls())
      if (call.kind == "message_box") out.push_back(call.text);
    return out;
  }

  TestHost test_host_;
  ui::ScriptedDialogs dialogs_;
  velmora::RunContext run_;
};

}  // namespace testsupport
