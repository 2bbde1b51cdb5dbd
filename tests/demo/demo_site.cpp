#include "demo/demo_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>

#include "clases/ftp_transfer.h"
#include "clases/wizard_sequence_release.h"
#include "fixtures/component_packages.h"
#include "fixtures/release_images.h"
#include "fixtures/test_host.h"
#include "fixtures/voucher_types.h"
#include "host/host.h"
#include "host/settings.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

constexpr const char* kRelease = "ftp/upload/releases/v300";

std::string generated(std::size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += kAlphabet[pick(device)];
  return out;
}

}  // namespace

DemoSite::DemoSite(std::string folder) : folder_(std::move(folder)) {
  // Only a folder that a demonstration made (its mark, or the settings file that earlier
  // demonstrations left) is wiped: a wrong argument costs nothing.
  const std::string marker = folder_ + "/.velmora-demo";
  if (fs::exists(folder_) && !fs::is_empty(folder_) && !fs::exists(marker) &&
      !fs::exists(folder_ + "/velmora.toml"))
    throw std::runtime_error(folder_ + " is not a demonstration folder; it is left as it is");
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  std::ofstream(marker) << "made by velmora-demo\n";
  for (const char* sub : {"/c/Velmora", "/state", "/servers", "/mysql"})
    fs::create_directories(folder_ + sub);
  folder_ = fs::canonical(folder_).string();
  // The servers' trees are temporary folders of the harnesses: keep them inside the set-up,
  // for a look after the run (the next run wipes them).
  ::setenv("TMPDIR", (folder_ + "/servers").c_str(), 1);
  ::setenv("VELMORA_KEEP_TEMP", "1", 1);
  // Qt wants a private runtime folder; a session without one gets it here.
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    const std::string runtime = folder_ + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ftp_ = std::make_unique<testsupport::FtpServer>();
  soap_ = std::make_unique<testsupport::SoapServer>();
  settings_file_ = folder_ + "/velmora.toml";
  write_settings();
  publish();
  prepare_program_folder();
}

void DemoSite::write_settings() const {
  const std::string web = soap_->base();
  std::ofstream out(settings_file_);
  ::chmod(settings_file_.c_str(), 0600);
  out << fmt::format(
      R"(# Demonstration settings: every secret here was generated for this run.
[cipher]
key = "{}"
[database]
root_password = "{}"
[download_server]
{}[web_service]
address = "{}"
fallback_address = "{}"
[support]
password = "{}"
telephone = "0800-555-0100"
[users]
initial_password = "{}"
[update]
verification_phrase = "{}"
[host]
root = "{}/c"
state = "{}/state"
program_folder = "C:\\Velmora\\"
timeout_seconds = 60
[host.facts]
administrator = true
user_name = "operador"
computer_name = "CENTRAL"
desktop = "C:\\Users\\operador\\Desktop"
[mysql]
socket = "{}/mysql/server.sock"
port = {}
[net]
connect_timeout_seconds = 3
web_timeout_seconds = 5
)",
      generated(80), generated(16), ftp_->settings_toml(), web, web, generated(12), generated(10),
      generated(25), folder_, folder_, folder_, testsupport::free_port());
}

// The release the web service names, the component packages and the default tables.
void DemoSite::publish() const {
  const host::Settings settings = host::Settings::load(settings_file_);
  const host::Host host(settings);
  testsupport::publish_shop_release(host.files(), *ftp_, kRelease, "C:\\release\\");
  testsupport::put_voucher_types(*ftp_);
  testsupport::ComponentPackages().put_all(*ftp_);
  soap_->reply_text("test", "1");
  soap_->reply_text("obtenerCarpeta", kRelease);
  soap_->reply_text("obtenerTamanioArchivos", "2048");
}

// What the set-up ships beside the wizard (its settings table naming a new installation, the
// transfer library, the logo, the window's icon and the pages' icons), and the user's desktop.
void DemoSite::prepare_program_folder() const {
  const host::Settings settings = host::Settings::load(settings_file_);
  const host::Host host(settings);
  auto text = [](const char* name, int width) {
    return xbase::FieldSpec{.name = name, .type = xbase::FieldType::character, .width = width};
  };
  const xbase::Environment env = xbase::Environment::working();
  xbase::Table setup = xbase::Table::create(
      host.files(), kPrograma + std::string("setup.dbf"),
      {text("TIPO", 1), text("CARPETA", 60), text("CARPETADBF", 60), text("ARCHIVOSQL", 60)}, env);
  setup.append({{"TIPO", xbase::Value("1")}});
  setup.close();
  host.files().write_file(kPrograma + std::string(velmora::ftp_transfer::archivo), "library");
  testsupport::write_setup_images(host.files(), kPrograma);
  host.files().make_folders(kEscritorio);
}

}  // namespace demo
