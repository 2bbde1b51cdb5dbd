// The sequence's one guard on steps that need no server: a step that raises is logged under
// its name and the steps after it still run.
#include "clases/wizard_steps_fixture.h"

namespace {

using testsupport::kPrograma;

class WizardSequence : public testsupport::WizardSteps {};

TEST_F(WizardSequence, ACentralStepThatRaisesIsLoggedAndTheStepsAfterItRun) {
  auto form = wizard("2", true);
  // A file stands where the backup folder is to be made.
  files().write_file(kPrograma + "backup", "not a folder");
  // An update without a previous server runs only the grants of the chain; no server answers.
  EXPECT_FALSE(form->iniciar_instalacion_equipo_central());
  EXPECT_TRUE(logged("No se configuraron los permisos para el usuario principal"));
  const std::string log = log_bytes();
  const auto raised = log.find(" - error en: carpeta_datos_crear ");
  ASSERT_NE(raised, std::string::npos) << log;
  EXPECT_NE(log.find("Se habilito el servicio Compartir archivos e impresoras", raised),
            std::string::npos)
      << log;
}

}  // namespace
