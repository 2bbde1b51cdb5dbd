#pragma once
// The demonstration's set-up under one folder, made anew on every run: a host root standing
// for drive C: with the program folder, the maker's download server (FTP) and web service
// (SOAP) on free ports of 127.0.0.1 serving a release and its component packages built from
// code, and a settings file with generated secrets that names them.
#include <memory>
#include <string>

#include "fixtures/ftp_harness.h"
#include "fixtures/soap_harness.h"

namespace demo {

inline constexpr const char* kPrograma = "C:\\Velmora\\";
inline constexpr const char* kEscritorio = "C:\\Users\\operador\\Desktop";

class DemoSite {
 public:
  // Wipes `folder` (refused unless a demonstration made it), then builds everything in it;
  // the servers run until the object goes. Drawing the pictures needs a QGuiApplication.
  explicit DemoSite(std::string folder);

  const std::string& folder() const { return folder_; }
  const std::string& settings_file() const { return settings_file_; }
  const testsupport::FtpServer& ftp() const { return *ftp_; }
  const testsupport::SoapServer& soap() const { return *soap_; }

 private:
  void write_settings() const;
  void publish() const;
  void prepare_program_folder() const;

  std::string folder_;
  std::string settings_file_;
  std::unique_ptr<testsupport::FtpServer> ftp_;
  std::unique_ptr<testsupport::SoapServer> soap_;
};

}  // namespace demo
