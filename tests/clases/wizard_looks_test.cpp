// What the user sees of the wizard and of the support window, rendered on the offscreen
// platform: the logo on every page, every text whole and on one line, links that look like
// links, the round start button and the bar's text.
#include <QEnterEvent>
#include <QImage>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "clases/wizard_fixture.h"
#include "fixtures/release_images.h"

namespace {

using testsupport::kPrograma;

constexpr const char* kPaginas[] = {"tab_inicio", "tab_backup",     "tab_backupsql",
                                    "tab_mysql",  "tab_actualizar", "tab_restaurar",
                                    "tab_ok",     "tab_error",      "tab_estado"};

// Share of a frame's pixels that differ from the colour just left of it.
double painted_share(const QImage& shot, const QRect& frame) {
  const QRgb background = shot.pixel(frame.left() - 2, frame.center().y());
  int painted = 0;
  for (int y = frame.top(); y <= frame.bottom(); ++y)
    for (int x = frame.left(); x <= frame.right(); ++x)
      if (shot.pixel(x, y) != background) ++painted;
  return static_cast<double>(painted) / (frame.width() * frame.height());
}

double logo_share(QWidget& window) {
  const QImage shot = window.grab().toImage();
  const auto* logo = window.findChild<QLabel*>("Image1");
  return painted_share(shot, QRect(logo->mapTo(&window, QPoint(0, 0)), logo->size()));
}

// The label shows its whole text: its size hint fits its geometry and, wrapped, its text needs
// no more height than it has.
bool whole(const QLabel& label) {
  const QSize hint = label.sizeHint();
  if (hint.width() > label.width()) return false;
  if (label.wordWrap()) return label.heightForWidth(label.width()) <= label.height();
  return hint.height() <= label.height();
}

// The text stands on one line at the label's width.
bool one_line(const QLabel& label) {
  return !label.wordWrap() ||
         label.heightForWidth(label.width()) <= label.heightForWidth(QWIDGETSIZE_MAX);
}

void expect_texts_whole_on_one_line(QWidget& shown, const std::string& where) {
  for (const QLabel* label : shown.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&shown) || label->text().isEmpty()) continue;
    SCOPED_TRACE(where + ": \"" + label->text().toStdString() + "\"");
    EXPECT_TRUE(whole(*label)) << label->width() << "x" << label->height();
    EXPECT_TRUE(one_line(*label));
  }
}

class WizardLooks : public testsupport::WizardFixture {
 protected:
  WizardLooks() { testsupport::write_setup_images(files(), kPrograma); }

  // Runs `look` on the support window while it is open, then closes it.
  void with_support_window(velmora::frmUPDATE& form, const std::function<void(QWidget&)>& look) {
    form.activar_tab("tab_error");
    QTimer::singleShot(0, [&] {
      QWidget* window = QApplication::activeModalWidget();
      ASSERT_NE(window, nullptr);
      look(*window);
      window->close();
    });
    click(form, "tab_error", "lnk_soporte");
  }
};

class WizardPages : public WizardLooks, public testing::WithParamInterface<const char*> {};

TEST_P(WizardPages, EveryPageShowsTheLogoAndEveryTextWholeOnOneLine) {
  auto form = abrir_tipo(GetParam(), true);
  // The workstation's boxes make the first page its fullest.
  page(*form, "tab_inicio")->findChild<QRadioButton*>("Option2")->click();
  // A 1024 x 768 screen keeps room for the title bar and the taskbar.
  EXPECT_LE(form->frameGeometry().width(), 1024);
  EXPECT_LE(form->frameGeometry().height(), 768 - 80);
  for (const char* name : kPaginas) {
    SCOPED_TRACE(name);
    form->activar_tab(name);
    EXPECT_GT(logo_share(*form), 0.15);
    expect_texts_whole_on_one_line(*page(*form, name), name);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WizardPages, testing::Values("1", "3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string("Tipo") + info.param;
                         });

TEST_F(WizardLooks, TheSupportWindowFitsItsTextsOnOneLineAndItsCaption) {
  auto form = abrir_tipo("2", true);
  bool looked = false;
  with_support_window(*form, [&](QWidget& window) {
    looked = true;
    EXPECT_GT(logo_share(window), 0.15);
    expect_texts_whole_on_one_line(window, "CONTACTO");
    // The caption, a window icon and a close box side by side.
    EXPECT_GE(window.width(),
              window.fontMetrics().horizontalAdvance(window.windowTitle()) + 2 * 32);
    EXPECT_LE(window.width(), form->width());
    // Its one link looks like the wizard's.
    EXPECT_NE(window.findChild<QLabel*>("Label4")->palette().color(QPalette::WindowText),
              window.findChild<QLabel*>("Label2")->palette().color(QPalette::WindowText));
  });
  EXPECT_TRUE(looked);
}

TEST_F(WizardLooks, TheWindowCarriesTheIconAndARealPicture) {
  auto form = abrir_tipo("2", true);
  EXPECT_FALSE(form->windowIcon().isNull());
  QImage logo;
  ASSERT_TRUE(logo.loadFromData(
      QByteArray::fromStdString(files().read_file(kPrograma + "img\\logo2.png")), "PNG"));
  QImage icon;
  ASSERT_TRUE(icon.loadFromData(
      QByteArray::fromStdString(files().read_file(kPrograma + "lusk.ico")), "ICO"));
  EXPECT_EQ(icon.size(), QSize(32, 32));
}

TEST_F(WizardLooks, LinksLookLikeLinksAndStaticTextsDoNot) {
  auto form = abrir_tipo("3", true);
  const QLabel* title = nullptr;
  for (QLabel* label : page(*form, "tab_inicio")->findChildren<QLabel*>())
    if (label->text() == QString::fromUtf8("Configuremos algunos datos antes de empezar"))
      title = label;
  ASSERT_NE(title, nullptr);
  for (const char* name : kPaginas) {
    for (QLabel* link : page(*form, name)->findChildren<QLabel*>()) {
      if (!link->objectName().startsWith("lnk_")) continue;
      SCOPED_TRACE(std::string(name) + "/" + link->objectName().toStdString());
      EXPECT_NE(link->palette().color(QPalette::WindowText),
                title->palette().color(QPalette::WindowText));
      EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
      EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
      EXPECT_TRUE(link->wordWrap());
      EXPECT_FALSE(link->font().underline());
      QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
      QApplication::sendEvent(link, &enter);
      EXPECT_TRUE(link->font().underline());
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(link, &leave);
      EXPECT_FALSE(link->font().underline());
    }
  }
  EXPECT_FALSE(title->font().underline());
  EXPECT_NE(title->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(WizardLooks, TheKeyboardFocusOnALinkIsSeenAndItsKeyActs) {
  auto form = abrir_tipo("3", true);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QWidget* next = page(*form, "tab_inicio")->findChild<QWidget*>("lnk_siguiente");
  const QImage before = next->grab().toImage();
  next->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(next->hasFocus());
  EXPECT_NE(next->grab().toImage(), before);
  QTest::keyClick(next, Qt::Key_Space);
  EXPECT_EQ(form->pagina_activa(), "tab_backup");
}

TEST_F(WizardLooks, TheStartButtonIsRound) {
  auto form = abrir_tipo("3", true);
  form->activar_tab("tab_actualizar");
  QWidget* button = page(*form, "tab_actualizar")->findChild<QWidget*>("btnActualizar");
  const QImage shot = form->grab().toImage();
  const QRect area(button->mapTo(form.get(), QPoint(0, 0)), button->size());
  const QRgb page_colour = shot.pixel(area.left() - 4, area.center().y());
  const QRgb fill = shot.pixel(area.left() + area.height() / 2, area.center().y());
  EXPECT_NE(fill, page_colour);
  // The corners lie outside the shape; the middle of each side is inside.
  for (const QPoint corner :
       {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
    EXPECT_EQ(shot.pixel(corner), page_colour);
  for (const QPoint side :
       {QPoint(area.center().x(), area.top() + 2), QPoint(area.center().x(), area.bottom() - 2),
        QPoint(area.left() + 2, area.center().y())})
    EXPECT_EQ(shot.pixel(side), fill);
}

TEST_F(WizardLooks, TheBarsTextShowsTheValueItHolds) {
  auto form = abrir_tipo("3", true);
  form->activar_tab("tab_estado");
  form->iniciar_indicadores_inicio();
  auto* bar = form->findChild<QProgressBar*>("barra_progreso");
  for (int value : {1, 35, 99}) {
    form->registrar_progreso(value);
    EXPECT_EQ(bar->text().toStdString(), std::to_string(value) + "%");
  }
}

class WizardWithoutPictures : public testsupport::WizardFixture {};

TEST_F(WizardWithoutPictures, LeavesTheLogoFrameEmptyAndLogsNothingOfIt) {
  auto form = abrir_tipo("3", true);
  EXPECT_TRUE(form->windowIcon().isNull());
  for (const char* name : kPaginas) {
    SCOPED_TRACE(name);
    form->activar_tab(name);
    EXPECT_EQ(logo_share(*form), 0.0);
  }
  EXPECT_EQ(log_bytes().find("png"), std::string::npos);
}

}  // namespace
