#pragma once
// Stand-ins for the files the maker's download server hands out: control files (a DLL or OCX
// that registers its classes when asked) and installer programs. Each is a text file that
// names what it is and what it registers:
//
//   VELMORA-PACKAGE control            VELMORA-PACKAGE installer vcredist_x86
//   class COMCTL.ProgCtrl.1            class MSSOAP.SoapClient30
//
// An installer run by name checks that the file is the installer of that name before it
// installs anything, so a stray or damaged download is refused instead of half-installed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {
class Host;
}

namespace host::state {

struct Package {
  std::string kind;  // "control" or "installer"
  std::string name;  // an installer's name; empty for a control
  std::vector<std::string> classes;
};

// The package a file holds; nullopt when it is missing or not a package.
std::optional<Package> read_package(const Host& host, std::string_view file);
// The text of a package file (what the download server's builder writes).
std::string package_text(const Package& package);

// A control's DllRegisterServer: 0 when its classes were registered; 0x80004005 (E_FAIL)
// when the file cannot be bound (missing, not a control).
long self_register(const Host& host, std::string_view file);

// Runs the installer in `file` that must carry `name`: its classes registered and the package
// recorded as installed. 0 on success; 2 when the file is missing; 1639 (bad command line) when
// the file is not that installer.
int install_package(const Host& host, std::string_view file, std::string_view name);
// Names of the installed packages, in the order installed.
std::vector<std::string> installed_packages(const Host& host);

}  // namespace host::state
