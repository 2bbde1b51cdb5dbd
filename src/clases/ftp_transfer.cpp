#include "clases/ftp_transfer.h"

#include "clases/library_file.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "net/ftp_transfer.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

net::TransferProgress reporter(const ftp_callback& callback, ftp_progreso& counters) {
  if (!callback) return {};
  return [&callback, &counters](std::uint64_t so_far, std::uint64_t total) {
    counters.nConnectBytesSoFar = so_far;
    counters.nConnectTotalBytes = total;
    callback(counters);
  };
}

}  // namespace

bool ftp_transfer::presente(RunContext& run) {
  return find_library_file(run, archivo).has_value();
}

ftp_transfer ftp_transfer::cargar(RunContext& run) {
  if (presente(run)) return ftp_transfer(run);
  auto picked =
      run.dialogs.pick_file(run.host.files().current_folder(), "*.dll", std::string(archivo));
  if (picked && host::winpath::iequals(host::winpath::file_name(*picked), archivo) &&
      run.host.files().file_exists(*picked))
    return ftp_transfer(run);
  throw host::Error("File '" + std::string(archivo) + "' does not exist.", 1);
}

bool ftp_transfer::FTPGet(std::string_view url, std::string_view local_path,
                          const ftp_callback& callback) const {
  const auto& settings = run_->host.settings();
  auto parsed = net::parse_ftp_url(url, settings.download_server.port);
  if (!parsed) return false;
  try {
    ftp_progreso counters;
    net::ftp_download(parsed->account, parsed->path, run_->host.files().native(local_path),
                      reporter(callback, counters), net::FtpOptions::from(settings));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ftp_transfer::FTPPut(std::string_view local_path, std::string_view url,
                          const ftp_callback& callback) const {
  const auto& settings = run_->host.settings();
  auto parsed = net::parse_ftp_url(url, settings.download_server.port);
  if (!parsed) return false;
  try {
    ftp_progreso counters;
    net::ftp_upload(run_->host.files().native(local_path), parsed->account, parsed->path,
                    reporter(callback, counters), net::FtpOptions::from(settings));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velmora
