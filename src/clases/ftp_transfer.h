#pragma once
// The FTP transfer library: one whole file per call, addressed by an FTP URL that carries the
// account. It counts as present when its file lies in the program folder or on the search
// path; the caller loads it before its transfers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

struct RunContext;

// The two counters that a progress callback reads while the library runs it.
struct ftp_progreso {
  std::uint64_t nConnectBytesSoFar = 0;
  std::uint64_t nConnectTotalBytes = 0;
};
// An empty callback means no reports.
using ftp_callback = std::function<void(const ftp_progreso&)>;

class ftp_transfer {
 public:
  static constexpr std::string_view archivo = "ftptransfer.dll";

  // Looks for the library's file in the default folder, then on the search path, then asks
  // the user to locate it. Throws host::Error when it is not found.
  static ftp_transfer cargar(RunContext& run);
  // Whether the library's file is present, without asking anyone.
  static bool presente(RunContext& run);

  // True when the file arrived whole; an existing local file is replaced only then.
  bool FTPGet(std::string_view url, std::string_view local_path,
              const ftp_callback& callback) const;
  // True when the file was sent.
  bool FTPPut(std::string_view local_path, std::string_view url,
              const ftp_callback& callback) const;

 private:
  explicit ftp_transfer(RunContext& run) : run_(&run) {}
  RunContext* run_;
};

}  // namespace velmora
