#include "demo/headless_run.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "demo/demo_site.h"
#include "host/codepage.h"
#include "host/host.h"
#include "host/odbc/driver_registry.h"
#include "host/process.h"
#include "host/settings.h"
#include "host/state/firewall.h"
#include "host/state/registry.h"
#include "host/state/services.h"
#include "host/state/shares.h"
#include "host/state/shortcuts.h"
#include "run_context.h"
#include "temp/main1_start.h"
#include "ui/dialogs.h"
#include "ui/scripted_dialogs.h"
#include "wizard/update5.h"

namespace demo {
namespace {

constexpr const char* kDatos = "C:\\Velmora\\data\\";
constexpr const char* kDesinstalar =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

QWidget* page(velmora::frmUPDATE& form, const char* name) {
  auto* frame = form.findChild<QStackedWidget*>("Pageframe2");
  return frame->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

// A click on a control of the page the wizard shows, as the user makes it.
bool click(velmora::frmUPDATE& form, const char* page_name, const char* control) {
  if (form.pagina_activa() != page_name) return false;
  QWidget* target = page(form, page_name)->findChild<QWidget*>(control);
  if (!target) return false;
  QTest::mouseClick(target, Qt::LeftButton);
  return true;
}

// The texts of a page in the order they stand (its links are labels too).
std::vector<std::string> page_texts(velmora::frmUPDATE& form) {
  std::vector<std::string> out;
  QWidget* shown = page(form, form.pagina_activa().c_str());
  for (auto* label : shown->findChildren<QLabel*>())
    if (!label->text().trimmed().isEmpty()) out.push_back(label->text().trimmed().toStdString());
  return out;
}

// The message boxes the run showed, answered as scripted or with their default button.
void print_messages(const ui::ScriptedDialogs& dialogs) {
  std::cout << "\n== Messages shown ==\n";
  for (const auto& call : dialogs.calls())
    if (call.kind == "message_box") std::cout << "  " << call.title << ": " << call.text << "\n";
}

// The offscreen platform's notes about what it cannot draw are no news to the user.
void quiet_offscreen(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || message.contains("propagateSizeHints")) return;
  std::cerr << message.toStdString() << "\n";
}

struct Outcome {
  std::string last_page;
  std::vector<std::string> texts;
  std::vector<int> progress;
};

// A picture of the wizard on each page it shows, numbered in the order of the walk; the status
// page's picture is taken again at each step, so it shows the page as the run left it. No
// folder, no pictures.
class PageShots {
 public:
  explicit PageShots(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty()) std::filesystem::create_directories(folder_);
  }
  void take(velmora::frmUPDATE& wizard) {
    if (folder_.empty()) return;
    const std::string name = wizard.pagina_activa();
    if (name != last_) {
      last_ = name;
      ++count_;
    }
    // A page just shown may still wait for its layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", count_);
    wizard.grab().save(QString::fromStdString(folder_ + "/" + number + name + ".png"), "PNG");
  }

 private:
  std::string folder_;
  std::string last_;
  int count_ = 0;
};

// The user's walk: the role question answered "Yes" (the central machine), "Siguiente" on the
// first page, then the start button.
Outcome walk(velmora::RunContext& context, PageShots& shots) {
  Outcome outcome;
  velmora::frmUPDATE wizard(context);
  if (!wizard.Init()) return outcome;
  wizard.show();
  QObject::connect(wizard.findChild<QProgressBar*>("barra_progreso"), &QProgressBar::valueChanged,
                   [&](int value) {
                     outcome.progress.push_back(value);
                     if (wizard.pagina_activa() == "tab_estado") shots.take(wizard);
                   });
  QObject::connect(wizard.findChild<QStackedWidget*>("Pageframe2"), &QStackedWidget::currentChanged,
                   [&] { shots.take(wizard); });
  shots.take(wizard);
  std::cout << "demo: wizard opened on page " << wizard.pagina_activa() << "\n" << std::flush;
  if (click(wizard, "tab_inicio", "lnk_siguiente"))
    click(wizard, "tab_actualizar", "btnActualizar");
  outcome.last_page = wizard.pagina_activa();
  outcome.texts = page_texts(wizard);
  return outcome;
}

void print_log(const host::Host& host) {
  const std::string log = std::string(kPrograma) + "log_transicion.txt";
  std::cout << "\n== Wizard log (" << log << ") ==\n";
  if (!host.files().file_exists(log)) return;
  std::string text = host::cp1252::to_utf8(host.files().read_file(log));
  std::erase(text, '\r');
  std::cout << text;
}

void print_page(const Outcome& outcome) {
  std::cout << "\n== Last page: " << outcome.last_page << " ==\n";
  for (const auto& text : outcome.texts) std::cout << "  " << text << "\n";
  std::cout << "  progress:";
  for (int value : outcome.progress) std::cout << ' ' << value;
  std::cout << "\n";
}

// Some steps start their command without waiting for it (the firewall rules): give them the
// time a user would take to look.
void settle(const host::Host& host) {
  const host::state::Firewall firewall(host.state());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end && (firewall.rules_named("VelmoraApp").empty() ||
                                                    firewall.rules_named("VelmoraServer").empty()))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void print_state(const host::Host& host) {
  std::cout << "\n== Installed state ==\n";
  std::cout << "  tables in " << kDatos << ":";
  if (host.files().folder_exists(kDatos))
    for (const auto& entry : host.files().list(kDatos, "*.dbf"))
      if (!entry.is_folder) std::cout << ' ' << entry.name;
  std::cout << "\n";
  for (const auto& service : host::state::Services(host).list())
    std::cout << "  service " << service.name << ": " << (service.running ? "running" : "stopped")
              << " (" << service.command_line << ")\n";
  for (const auto& share : host::state::Shares(host.state()).list())
    std::cout << "  share \\\\" << host.facts().computer_name << "\\" << share.name << " -> "
              << share.path << "\n";
  for (const auto& rule : host::state::Firewall(host.state()).rules())
    std::cout << "  firewall rule " << rule.name << ": " << rule.direction << " " << rule.action
              << " " << rule.protocol << (rule.local_port.empty() ? "" : " port " + rule.local_port)
              << (rule.program.empty() ? "" : " program " + rule.program) << "\n";
  const std::string lnk = std::string(kEscritorio) + "\\velmora.lnk";
  if (const auto shortcut = host::state::read_shortcut(host.files(), lnk))
    std::cout << "  shortcut " << lnk << " -> " << shortcut->target << "\n";
  const host::state::Registry registry(host.state());
  if (const auto name = registry.get(kDesinstalar, "DisplayName"))
    std::cout << "  uninstall entry \"" << name->data << "\"\n";
  for (const char* value : {"DisplayIcon", "UninstallString"})
    if (const auto entry = registry.get(kDesinstalar, value))
      std::cout << "    " << value << " = " << entry->data << "\n";
}

// The tables of the database that the installed server loaded, as its root user sees them.
void print_database(const host::Host& host, const std::string& scratch) {
  const auto socket = host.settings().text("mysql.socket");
  if (!socket) return;
  host::ProcessOptions options;
  options.stdout_path = scratch + "/database-tables.txt";
  options.environment = {{"MYSQL_PWD", host.settings().database_root_password.reveal()}};
  const auto result = host.processes().run(
      {host::find_program("mariadb"), "--no-defaults", "--socket=" + *socket, "-uroot", "--batch",
       "--skip-column-names", "-e",
       "SELECT CONCAT(table_schema, '.', table_name) FROM information_schema.tables WHERE "
       "table_schema NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')"},
      options);
  std::ifstream in(options.stdout_path);
  std::cout << "  database server (" << *socket << "):";
  for (std::string line; std::getline(in, line);) std::cout << ' ' << line;
  std::cout << (result.succeeded() ? "" : " (no answer)") << "\n";
}

void stop_services(const host::Host& host) {
  const host::state::Services services(host);
  for (const auto& service : services.list())
    if (service.running) services.stop(service.name);
}

}  // namespace

void quiet_offscreen_notes() {
  qInstallMessageHandler(quiet_offscreen);
}

int run_headless(const std::string& settings_file, const std::string& scratch,
                 const std::string& shots_folder, bool keep_services) {
  PageShots shots(shots_folder);
  const host::Settings settings = host::Settings::load(settings_file);
  host::Host host(settings);
  host::odbc::DriverRegistry::of(host.state()).make_current();
  ui::ScriptedDialogs dialogs;
  dialogs.answer(ui::kYes);  // "Es la primer compu o equipo central ...?"

  Outcome outcome;
  {
    velmora::RunContext run(host, dialogs);
    velmora::main1(run, [&](velmora::RunContext& context) { outcome = walk(context, shots); });
  }
  settle(host);
  print_log(host);
  print_page(outcome);
  print_messages(dialogs);
  print_state(host);
  print_database(host, scratch);
  if (!keep_services) {
    stop_services(host);
    std::cout << "\ndemo: the services the run installed were stopped\n";
  }
  if (!shots_folder.empty())
    std::cout << "demo: pictures of the pages the wizard showed are in " << shots_folder << "\n";
  return outcome.last_page == "tab_ok" ? 0 : 1;
}

}  // namespace demo
