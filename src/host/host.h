#pragma once
// The Windows host model: one object created at start and handed down.
#include <memory>

#include "host/clock.h"
#include "host/com_registry.h"
#include "host/facts.h"
#include "host/files.h"
#include "host/process.h"
#include "host/settings.h"
#include "host/state_store.h"

namespace host {

class Host {
 public:
  // The settings outlive the host. A null clock means the system clock.
  explicit Host(const Settings& settings, std::unique_ptr<Clock> clock = nullptr);
  // The file system's network lookups refer back to the host: it stays where it was made.
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const Settings& settings() const { return settings_; }
  FileSystem& files() { return files_; }
  const FileSystem& files() const { return files_; }
  const Processes& processes() const { return processes_; }
  Facts& facts() { return facts_; }
  const Facts& facts() const { return facts_; }
  const StateStore& state() const { return state_; }
  const ComRegistry& com() const { return com_; }
  const Clock& clock() const { return *clock_; }
  UniqueNames& names() { return names_; }

 private:
  const Settings& settings_;
  std::unique_ptr<Clock> clock_;
  FileSystem files_;
  Processes processes_;
  Facts facts_;
  StateStore state_;
  ComRegistry com_;
  UniqueNames names_;
};

}  // namespace host
