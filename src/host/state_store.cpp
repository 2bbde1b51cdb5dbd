/*
 * Keeps named JSON documents as files in one folder, shared between processes through a lock file.
 * read, write and update each take the lock for their whole run, and update holds it across
 * reading, changing and writing so that no other process's update is lost in between. New content
 * goes to a temporary file that is then renamed over the old one.
 */
#include "host/state_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/error.h"

namespace host {
namespace {

// An exclusive lock on the state folder's lock file, held for one read-change-write.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
      throw Error("Cannot lock the host state in " + folder);
  }
  // Closing the descriptor releases the lock; O_CLOEXEC keeps a program started meanwhile from
  // holding it open.
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

nlohmann::json read_document(const std::string& path) {
  std::ifstream in(path);
  // A document not written yet reads as an empty object, ready for its first entries.
  if (!in) return nlohmann::json::object();
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception&) {
    throw Error("The host state file is damaged: " + path);
  }
}

void write_document(const std::string& path, const nlohmann::json& document) {
  std::string temp = path + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    out << document.dump(2) << '\n';
    // Checked before the rename, so a full disk leaves the old document in place.
    if (!out.flush()) throw Error("Cannot write the host state file " + path);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw Error("Cannot write the host state file " + path);
  }
}

}  // namespace

StateStore::StateStore(std::string native_folder) : folder_(std::move(native_folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) throw Error("Cannot create the host state folder " + folder_);
}

std::string StateStore::path(std::string_view name) const {
  return folder_ + "/" + std::string(name) + ".json";
}

nlohmann::json StateStore::read(std::string_view name) const {
  FolderLock lock(folder_);
  return read_document(path(name));
}

void StateStore::write(std::string_view name, const nlohmann::json& document) const {
  FolderLock lock(folder_);
  write_document(path(name), document);
}

void StateStore::update(std::string_view name,
                        const std::function<void(nlohmann::json&)>& change) const {
  FolderLock lock(folder_);
  nlohmann::json document = read_document(path(name));
  // If change throws, nothing is written. It must not call this store again: a second open of the
  // lock file would wait for the lock that this same call holds.
  change(document);
  write_document(path(name), document);
}

}  // namespace host
