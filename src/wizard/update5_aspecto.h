#pragma once
// The look of the wizard and of the support window: colours and fonts, the pictures of the
// program folder, and the frame every wizard page is built in (the logo band, the page's title
// and texts, its boxes in a grid, its links at the foot).
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>
#include <string_view>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace velmora {

struct RunContext;

namespace aspecto {

// The wizard fits a 1024 x 768 screen with its title bar and the taskbar.
inline constexpr QSize kTamanoAsistente{700, 500};

QColor color_marca();   // the product's blue: the start button, the band's line
QColor color_enlace();  // links at rest
QColor color_enlace_hover();
QColor color_texto_suave();  // subtitles and notes

// A picture of the program folder, or an empty one when the file is not there.
QPixmap imagen(RunContext& run, std::string_view relativo);

// The logo's frame: the picture stretched to the logo's own size, kept when it is missing so
// that the band keeps its height.
QLabel* logo(RunContext& run, QWidget* padre);

// The width a label needs to show its text on one line, margins included.
int ancho_en_una_linea(const QLabel& label);

// Fonts and colours of a window's static texts.
void titulo(QLabel* label);
void subtitulo(QLabel* label);
void seccion(QLabel* label);
void destacado(QLabel* label);
// A window's plain white ground.
void fondo_blanco(QWidget* ventana);

// Boxes with their captions in a grid: caption, box, and an optional button beside it.
class Campos {
 public:
  explicit Campos(QWidget* padre);
  // A caption and its box in a new row; the box belongs to the grid's widget.
  QLineEdit* caja(const char* nombre, const QString& etiqueta);
  // A button beside the box of the last row, which then gives it room.
  void junto(QWidget* boton);
  QWidget* widget() const { return widget_; }

 private:
  QWidget* widget_;
  QGridLayout* grid_;
  QWidget* ultima_ = nullptr;
  int fila_ = 0;
};

// The frame of one wizard page, built inside the page's widget.
class Pagina {
 public:
  Pagina(RunContext& run, QWidget* pagina);

  QWidget* widget() const { return pagina_; }
  // The page's heading, beside its icon when it has one.
  QLabel* titulo(const QString& texto, const char* nombre = nullptr);
  QLabel* subtitulo(const QString& texto, const char* nombre = nullptr);
  void icono(QLabel* icono);
  // A plain text of the body.
  QLabel* texto(const QString& texto, const char* nombre = nullptr);
  // A widget of the body; a stretch factor above 0 gives it the room left.
  void agregar(QWidget* widget, int estirar = 0, Qt::Alignment alineacion = {});
  // Air between the body's parts.
  void espacio(int alto);
  // The page's grid of boxes, made on first use below what the body holds.
  Campos& campos();
  // A link at the foot: on the left (closing, log) or on the right (the way on).
  void pie_izquierda(QWidget* enlace);
  void pie_derecha(QWidget* enlace);

 private:
  QWidget* pagina_;
  QHBoxLayout* cabecera_ = nullptr;
  QVBoxLayout* titulos_ = nullptr;
  QVBoxLayout* cuerpo_ = nullptr;
  QHBoxLayout* pie_ = nullptr;
  int pie_izquierda_ = 0;
  std::optional<Campos> campos_;
};

}  // namespace aspecto
}  // namespace velmora
