// The support contact window opened from the error page.
#include <QTimer>

#include "clases/wizard_fixture.h"
#include "wizard/contacto.h"

namespace {

class WizardContact : public testsupport::WizardFixture {};

TEST_F(WizardContact, ShowsTheSameTextsEachTimeAndOnlyCerrarClosesIt) {
  auto form = abrir_tipo("2", true);
  form->activar_tab("tab_error");
  form->carpeta_destino_backup = "D:\\copia";
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    std::vector<std::string> texts;
    bool stayed_open = false;
    std::string title;
    QTimer::singleShot(0, [&] {
      QWidget* window = QApplication::activeModalWidget();
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(window->objectName(), "CONTACTO");
      title = window->windowTitle().toStdString();
      for (const char* name : {"Label2", "Label3", "Label1", "Label5", "Label4"})
        texts.push_back(window->findChild<QLabel*>(name)->text().toStdString());
      QTest::mouseClick(window->findChild<QLabel*>("Label2"), Qt::LeftButton);
      QTest::mouseClick(window->findChild<QLabel*>("Label3"), Qt::LeftButton);
      stayed_open = window->isVisible();
      QTest::mouseClick(window->findChild<QLabel*>("Label4"), Qt::LeftButton);
    });
    click(*form, "tab_error", "lnk_soporte");  // returns when the window has closed
    EXPECT_EQ(title, "Contactar a Soporte de Velmora");
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "Puedes contactarnos por Whatsapp al", run_.settings.support_telephone,
                  "te responderemos a la brevedad", "Gracias por confiar en Velmora", " Cerrar "}));
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(form->pagina_activa(), "tab_error");
    EXPECT_EQ(form->carpeta_destino_backup, "D:\\copia");
  }
}

}  // namespace
