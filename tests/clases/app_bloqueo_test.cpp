/*
 * Checks how the application object takes, reports and releases the maintenance lock, which lives
 * as rows in the table kBloqueos. The tests seed that table, call the object, then compare
 * columns, messages and, where nothing may change, the file's bytes. A row whose ESTADO reads as
 * active puts the lock in force; app_bloqueada holds just the state last seen, so it can differ
 * from the table. Further machines are Machine objects over the same host settings. An answer to a
 * dialog has to be queued before the call that asks.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "clases/app.h"
#include "journal_fixture.h"
#include "ui/dialogs.h"
#include "xbase/session.h"

namespace {

using testsupport::at;
using testsupport::kBloqueos;
using testsupport::Row;

// A lock as somebody else left it. Its user, machine and time differ from what the fixture's own
// run writes (ADMIN, CAJA1, 10:30:00), so a new row can be told from a seeded one.
Row lock_row(const std::string& id, const std::string& estado, const std::string& motivo = "x") {
  return {{"ID", xbase::Value(id)},
          {"FECHA", xbase::Value(xbase::Date{2026, 12, 1})},
          {"HORA", xbase::Value("08:00:00")},
          {"MOTIVO", xbase::Value(motivo)},
          {"USUARIO", xbase::Value("OTRO")},
          {"ESTADO", xbase::Value(estado)},
          {"PCNAME", xbase::Value("CENTRAL")},
          {"PCUSER", xbase::Value("jefe")}};
}

class MaintenanceLock : public testsupport::JournalRun {
 protected:
  // In row order, deleted rows included: the next test expects four entries although row 3 is
  // deleted.
  std::vector<std::string> estados() { return texts(kBloqueos, "ESTADO"); }
};

// The live numbers are 41 and 7, so the new row gets 42. Going by the last live row would give 8,
// and going by the deleted one 100.
TEST_F(MaintenanceLock, TakingWritesOneActiveRowNumberedAfterTheHighestLiveOne) {
  // Row 3 is deleted: its higher number does not count.
  make_bloqueos({lock_row("0000000041", "ACTIVO "), lock_row("0000000007", "INACTIVO"),
                 lock_row("0000000099", "INACTIVO")},
                {3});
  // The first row is active: release it first, as a maintenance screen would.
  ASSERT_TRUE(oapp().app_desbloquear(false));

  EXPECT_TRUE(oapp().app_bloquear("Actualizando sistema : 01/01/2027 00:00:00"));
  EXPECT_TRUE(oapp().app_bloqueada);
  EXPECT_TRUE(message_texts().empty());
  EXPECT_EQ(texts(kBloqueos, "ID"),
            (std::vector<std::string>{"0000000041", "0000000007", "0000000099", "0000000042"}));
  EXPECT_EQ(estados(), (std::vector<std::string>{"INACTIVO", "INACTIVO", "INACTIVO", "ACTIVO"}));
  const auto fecha = column_values(kBloqueos, "FECHA");
  EXPECT_EQ(fecha.back().value.date(), (xbase::Date{2027, 1, 1}));
  // The reason text ends in 00:00:00 but the row says 10:30:00, so the time is not taken out of
  // the reason.
  EXPECT_EQ(texts(kBloqueos, "HORA").back(), "10:30:00");
  EXPECT_EQ(texts(kBloqueos, "MOTIVO").back(), "Actualizando sistema : 01/01/2027 00:00:00");
  EXPECT_EQ(texts(kBloqueos, "USUARIO").back(), "ADMIN");
  EXPECT_EQ(texts(kBloqueos, "PCNAME").back(), "CAJA1");
  EXPECT_EQ(texts(kBloqueos, "PCUSER").back(), "ana");
  EXPECT_TRUE(oapp().app_esta_bloqueada());
}

// With no rows there is no highest number to go on from; numbering then starts at 1, padded with
// zeros to ten digits.
TEST_F(MaintenanceLock, TheFirstLockIsNumberOneAndAnEmptyReasonIsNamed) {
  make_bloqueos({});
  EXPECT_TRUE(oapp().app_bloquear());
  EXPECT_EQ(texts(kBloqueos, "ID"), std::vector<std::string>{"0000000001"});
  EXPECT_EQ(texts(kBloqueos, "MOTIVO"), std::vector<std::string>{"No especificado"});
}

TEST_F(MaintenanceLock, TakingWhileInForceChangesNothingAndSaysNothing) {
  // A lower-case, padded state is in force too.
  make_bloqueos({lock_row("0000000001", "INACTIVO"), lock_row("0000000002", " activo")});
  // The whole file is kept, not just its columns, so a changed header or a row added and then
  // marked deleted would show too.
  const std::string before = bytes(kBloqueos);
  // Being refused by a lock in force leaves app_bloqueada true, whereas the refusal over open
  // tables in the next test leaves it false.
  EXPECT_FALSE(oapp().app_bloquear("otra tarea"));
  EXPECT_TRUE(oapp().app_bloqueada);  // the state last seen
  EXPECT_TRUE(message_texts().empty());
  EXPECT_EQ(bytes(kBloqueos), before);
}

TEST_F(MaintenanceLock, AnyTableOfTheDataFolderInUseRefusesTheLockAndWritesNothing) {
  make_bloqueos({lock_row("0000000001", "INACTIVO")});
  make_table("C:\\Velmora\\data\\ventas.dbf", {testsupport::text_column("NRO", 8)}, {});
  const std::string before = bytes(kBloqueos);

  // The product on another machine has the sales table open (shared).
  testsupport::Machine caja2(test_host_.settings(), "CAJA2", "003");
  caja2.run.session().use("ventas");

  EXPECT_FALSE(oapp().app_bloquear("reparar"));
  // An assertion that stops the test, because the lines after it index the first call.
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].text,
            "Hay tablas abiertas, cierre el programa en todos los dispositivos");
  EXPECT_EQ(dialogs_.calls()[0].code, ui::kIconExclamation);
  EXPECT_EQ(dialogs_.calls()[0].title, "Atención");
  EXPECT_EQ(bytes(kBloqueos), before);
  EXPECT_FALSE(oapp().app_bloqueada);

  // Once the other machine lets go, the same object can take the lock: a refusal leaves nothing
  // behind that would block a later try.
  caja2.run.session().close_all();
  EXPECT_TRUE(oapp().app_bloquear("reparar"));
}

TEST_F(MaintenanceLock, WithoutTheLockTableNothingIsTakenOrReleased) {
  EXPECT_FALSE(oapp().app_bloquear("x"));
  EXPECT_FALSE(oapp().app_desbloquear(false));
  EXPECT_FALSE(oapp().app_desbloquear(true));
  EXPECT_TRUE(message_texts().empty());

  // Asked directly, the test shows the error's text alone and keeps the state last seen.
  oapp().app_bloqueada = true;
  // The member was set to true against the false answer expected here, so a failed check that
  // overwrote it would be caught.
  EXPECT_FALSE(oapp().app_esta_bloqueada());
  EXPECT_TRUE(oapp().app_bloqueada);
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].code, 0);
  EXPECT_EQ(dialogs_.calls()[0].title, "");
  EXPECT_NE(dialogs_.calls()[0].text.find("bloqueos"), std::string::npos);
}

TEST_F(MaintenanceLock, ReleasesThatChangeNothing) {
  struct Case {
    const char* name;
    const char* estado;  // of the only row
    bool interactive;
    // Empty where no question may come up, so nothing is queued for that case.
    std::optional<int> answer;
    // With no lock in force the quiet release answers true and the interactive one false, so
    // callers cannot read false as "still locked".
    bool result;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"quiet, none in force", "INACTIVO", false, {}, true, {}},
      {"asked, none in force", "INACTIVO", true, {}, false, {"La App no se encuentra bloqueada!"}},
      {"asked, answered No",
       "ACTIVO",
       true,
       ui::kNo,
       false,
       {"¿Confirmas el desbloqueo de la App?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_bloqueos({lock_row("0000000001", c.estado)});
    const std::string before = bytes(kBloqueos);
    dialogs_.clear();
    if (c.answer) dialogs_.answer(*c.answer);
    EXPECT_EQ(oapp().app_desbloquear(c.interactive), c.result);
    EXPECT_EQ(message_texts(), c.messages);
    EXPECT_EQ(bytes(kBloqueos), before);
  }
  // The dialogs are cleared at the start of each round, so these are the calls of the last case,
  // the question answered No. A case added after it would change what is checked here.
  EXPECT_EQ(dialogs_.calls()[0].code, ui::kAskYesNo);
  EXPECT_EQ(dialogs_.calls()[0].title, "Atención");
}

TEST_F(MaintenanceLock, AQuietReleaseStampsEveryActiveRow) {
  make_bloqueos({lock_row("0000000001", "ACTIVO"), lock_row("0000000002", "INACTIVO"),
                 lock_row("0000000003", "ACTIVO")});
  // Differs from the USUARIO of the seeded rows, so USERDESBLO shows who released the lock and not
  // who took it.
  oapp().usuario = "SOPORTE";
  EXPECT_TRUE(oapp().app_desbloquear(false));
  EXPECT_FALSE(oapp().app_bloqueada);
  EXPECT_TRUE(message_texts().empty());
  EXPECT_EQ(texts(kBloqueos, "ESTADO"),
            (std::vector<std::string>{"INACTIVO", "INACTIVO", "INACTIVO"}));
  EXPECT_EQ(texts(kBloqueos, "USERDESBLO"), (std::vector<std::string>{"SOPORTE", "", "SOPORTE"}));
  const auto released = column_values(kBloqueos, "FECDESBLO");
  EXPECT_EQ(released[0].value.datetime(), at(1, 10, 30));
  // Row 2 was inactive beforehand: it gets neither name nor time, so an earlier release keeps its
  // own record.
  EXPECT_TRUE(released[1].value.datetime().empty());
  EXPECT_FALSE(oapp().app_esta_bloqueada());
}

// The product's start program, run after an interactive release: a script that leaves a mark.
class MaintenanceLockWithStartProgram : public testing::Test {
 protected:
  // Static because it runs while test_host_ is still being initialised, before the fixture's other
  // members exist.
  static testsupport::TestHostOptions options() {
    testsupport::TestHostOptions o;
    o.extra_toml = "[product]\nstart_program = 'C:\\Velmora\\inicio.sh'\n";
    return o;
  }
  MaintenanceLockWithStartProgram() {
    const std::string script = test_host_.native("C:\\Velmora\\inicio.sh");
    test_host_.put_file("Velmora/inicio.sh", "#!/bin/sh\npwd > started.txt\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The placeholder brings the data folder into being before the table is created.
    test_host_.put_file("Velmora/data/.keep", "");
    const xbase::Environment env = xbase::Environment::working();
    // Closed straight away, so this setup handle holds nothing open when the tag is added and the
    // lock is taken.
    xbase::Table::create(test_host_.host().files(), kBloqueos, testsupport::bloqueos_columns(), env)
        .close();
    testsupport::add_id_tag(test_host_.host().files(), kBloqueos);
  }
  // Declared before caja, which is built from its settings; members are initialised in order of
  // declaration.
  testsupport::TestHost test_host_{options()};
  testsupport::Machine caja{test_host_.settings(), "CAJA1", "002"};
};

TEST_F(MaintenanceLockWithStartProgram, AnAnsweredReleaseFreesTheSystemAndStartsTheProduct) {
  velmora::app& oapp = *caja.run.oapp;
  ASSERT_TRUE(oapp.app_bloquear("x"));
  caja.dialogs.answer(ui::kYes);
  EXPECT_TRUE(oapp.app_desbloquear(true));
  const auto& calls = caja.dialogs.calls();
  // Call 0 is the question answered Yes, call 1 the notice of success.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].text, "Haz desbloqueado exitosamente la App!");
  EXPECT_EQ(calls[1].code, ui::kIconInformation);
  EXPECT_EQ(calls[1].title, "Felicitaciones");
  EXPECT_FALSE(oapp.app_esta_bloqueada());
  // Started in the program folder and not waited for.
  const std::string mark = test_host_.native("C:\\Velmora\\started.txt");
  // Waits at most 200 x 25 ms = 5 seconds and stops as soon as the mark exists.
  for (int i = 0; i < 200 && !std::filesystem::exists(mark); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::ifstream in(mark);
  std::string folder;
  std::getline(in, folder);
  EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(test_host_.native("C:\\Velmora")));
}

TEST_F(MaintenanceLock, AReleaseWithoutAStartProgramSaysSoAndStillCounts) {
  make_bloqueos({lock_row("0000000001", "ACTIVO")});
  dialogs_.answer(ui::kYes);
  EXPECT_TRUE(oapp().app_desbloquear(true));
  ASSERT_EQ(message_texts().size(), 3u);
  // A rfind from position 0 that yields 0 means "starts with"; the rest of the text is left open.
  EXPECT_EQ(message_texts()[2].rfind("No se pudo iniciar el programa", 0), 0u);
  // The row is already released when the start fails, and that failure does not undo it.
  EXPECT_EQ(texts(kBloqueos, "ESTADO"), std::vector<std::string>{"INACTIVO"});
}

// One run could pass by lucky timing, so the race is repeated ten times, each round on an empty
// table.
TEST_F(MaintenanceLock, TwoMachinesTakingAtOnceNeverBothHoldTheLock) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    make_bloqueos({});
    testsupport::Machine a(test_host_.settings(), "CAJA1", "002");
    testsupport::Machine b(test_host_.settings(), "CAJA2", "003");
    bool took_a = false;
    bool took_b = false;
    // Both machines are built before the threads start, so only the two takings race. Each thread
    // writes its own flag, which is read after the joins.
    std::thread ta([&] { took_a = a.run.oapp->app_bloquear("a"); });
    std::thread tb([&] { took_b = b.run.oapp->app_bloquear("b"); });
    ta.join();
    tb.join();
    const std::vector<std::string> states = estados();
    const auto active = std::count(states.begin(), states.end(), "ACTIVO");
    // Zero is accepted, since the two may refuse each other; two is not.
    EXPECT_LE(active, 1);
    // Answers and table must agree: if only a took it, exactly one row is ACTIVO, and if both were
    // refused, none is.
    EXPECT_EQ(active, int(took_a) + int(took_b));
    const std::vector<std::string> ids = texts(kBloqueos, "ID");
    // A set drops duplicates, so equal sizes mean that no number was given out twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  }
}

}  // namespace
