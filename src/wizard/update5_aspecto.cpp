#include "wizard/update5_aspecto.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <string>

#include "host/error.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora::aspecto {
namespace {

// The logo as the release draws it; its frame keeps this size when the picture is missing.
constexpr QSize kLogo{220, 64};

QColor color_titulo() {
  return {0x1c, 0x2b, 0x3a};
}
QColor color_pie() {
  return {0xf3, 0xf5, 0xf8};
}
QColor color_linea() {
  return {0xd6, 0xdc, 0xe3};
}

void fondo(QWidget* widget, const QColor& color) {
  QPalette paleta = widget->palette();
  paleta.setColor(QPalette::Window, color);
  widget->setPalette(paleta);
  widget->setAutoFillBackground(true);
}

void tinta(QLabel* label, const QColor& color) {
  QPalette paleta = label->palette();
  paleta.setColor(QPalette::WindowText, color);
  label->setPalette(paleta);
}

QFont agrandada(QFont fuente, double factor, bool negrita) {
  fuente.setPointSizeF(fuente.pointSizeF() * factor);
  fuente.setBold(negrita);
  return fuente;
}

QLabel* etiqueta(QWidget* padre, const QString& texto, const char* nombre) {
  auto* label = new QLabel(texto, padre);
  label->setWordWrap(true);
  if (nombre) label->setObjectName(nombre);
  return label;
}

QFrame* linea(QWidget* padre, const QColor& color, int alto) {
  auto* raya = new QFrame(padre);
  raya->setFixedHeight(alto);
  fondo(raya, color);
  return raya;
}

}  // namespace

QColor color_marca() {
  return {0x1f, 0x5f, 0xa6};
}
QColor color_enlace() {
  return {0x0b, 0x5c, 0xad};
}
QColor color_enlace_hover() {
  return {0x07, 0x3d, 0x78};
}
QColor color_texto_suave() {
  return {0x55, 0x61, 0x6d};
}

QPixmap imagen(RunContext& run, std::string_view relativo) {
  try {
    const std::string ruta = host::winpath::join(run.settings.host.program_folder, relativo);
    if (!run.host.files().file_exists(ruta)) return {};
    return QPixmap(QString::fromStdString(run.host.files().native(ruta)));
  } catch (const host::Error&) {
    return {};  // a picture is looks only: without it the frame stays empty
  }
}

QLabel* logo(RunContext& run, QWidget* padre) {
  auto* label = new QLabel(padre);
  label->setObjectName("Image1");
  label->setScaledContents(true);
  label->setFixedSize(kLogo);
  label->setPixmap(imagen(run, "img\\logo2.png"));
  return label;
}

int ancho_en_una_linea(const QLabel& label) {
  const QMargins margenes = label.contentsMargins();
  const qreal texto = QFontMetricsF(label.font()).horizontalAdvance(label.text());
  return static_cast<int>(std::ceil(texto)) + 1 + margenes.left() + margenes.right() +
         2 * label.margin();
}

void titulo(QLabel* label) {
  label->setFont(agrandada(label->font(), 1.5, true));
  tinta(label, color_titulo());
}

void subtitulo(QLabel* label) {
  label->setFont(agrandada(label->font(), 1.1, false));
  tinta(label, color_texto_suave());
}

void seccion(QLabel* label) {
  label->setFont(agrandada(label->font(), 1.0, true));
  tinta(label, color_titulo());
}

void fondo_blanco(QWidget* ventana) {
  fondo(ventana, Qt::white);
}

void destacado(QLabel* label) {
  label->setFont(agrandada(label->font(), 1.4, true));
  tinta(label, color_titulo());
}

// --- Campos ------------------------------------------------------------------------------------

Campos::Campos(QWidget* padre) : widget_(new QWidget(padre)), grid_(new QGridLayout(widget_)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(10);
  grid_->setVerticalSpacing(8);
  grid_->setColumnStretch(1, 1);
}

QLineEdit* Campos::caja(const char* nombre, const QString& etiqueta) {
  auto* caption = new QLabel(etiqueta, widget_);
  auto* box = new QLineEdit(widget_);
  box->setObjectName(nombre);
  caption->setBuddy(box);
  grid_->addWidget(caption, fila_, 0);
  // Without a button the box reaches the grid's right edge.
  grid_->addWidget(box, fila_, 1, 1, 2);
  ultima_ = box;
  ++fila_;
  return box;
}

void Campos::junto(QWidget* boton) {
  grid_->removeWidget(ultima_);
  grid_->addWidget(ultima_, fila_ - 1, 1);
  grid_->addWidget(boton, fila_ - 1, 2);
}

// --- Pagina ------------------------------------------------------------------------------------

Pagina::Pagina(RunContext& run, QWidget* pagina) : pagina_(pagina) {
  auto* raiz = new QVBoxLayout(pagina_);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* banda = new QWidget(pagina_);
  fondo(banda, Qt::white);
  auto* en_banda = new QHBoxLayout(banda);
  en_banda->setContentsMargins(24, 10, 24, 10);
  en_banda->addWidget(logo(run, banda));
  en_banda->addStretch();
  raiz->addWidget(banda);
  raiz->addWidget(linea(pagina_, color_marca(), 3));

  auto* cuerpo = new QWidget(pagina_);
  fondo(cuerpo, Qt::white);
  cuerpo_ = new QVBoxLayout(cuerpo);
  cuerpo_->setContentsMargins(32, 22, 32, 14);
  cuerpo_->setSpacing(10);
  cabecera_ = new QHBoxLayout;
  cabecera_->setSpacing(16);
  titulos_ = new QVBoxLayout;
  titulos_->setSpacing(6);
  cabecera_->addLayout(titulos_, 1);
  // Beside an icon the heading stands in its middle.
  cabecera_->setAlignment(titulos_, Qt::AlignVCenter);
  cuerpo_->addLayout(cabecera_);
  cuerpo_->addSpacing(8);
  cuerpo_->addStretch();
  raiz->addWidget(cuerpo, 1);

  raiz->addWidget(linea(pagina_, color_linea(), 1));
  auto* pie = new QWidget(pagina_);
  fondo(pie, color_pie());
  pie_ = new QHBoxLayout(pie);
  pie_->setContentsMargins(24, 10, 24, 12);
  pie_->setSpacing(20);
  pie_->addStretch();
  raiz->addWidget(pie);
}

QLabel* Pagina::titulo(const QString& texto, const char* nombre) {
  QLabel* label = etiqueta(pagina_, texto, nombre);
  aspecto::titulo(label);
  titulos_->addWidget(label);
  return label;
}

QLabel* Pagina::subtitulo(const QString& texto, const char* nombre) {
  QLabel* label = etiqueta(pagina_, texto, nombre);
  aspecto::subtitulo(label);
  titulos_->addWidget(label);
  return label;
}

void Pagina::icono(QLabel* icono) {
  cabecera_->insertWidget(0, icono, 0, Qt::AlignVCenter);
}

QLabel* Pagina::texto(const QString& texto, const char* nombre) {
  QLabel* label = etiqueta(pagina_, texto, nombre);
  agregar(label);
  return label;
}

void Pagina::agregar(QWidget* widget, int estirar, Qt::Alignment alineacion) {
  // Before the body's closing stretch, which keeps the page's content at its top.
  cuerpo_->insertWidget(cuerpo_->count() - 1, widget, estirar, alineacion);
}

void Pagina::espacio(int alto) {
  cuerpo_->insertSpacing(cuerpo_->count() - 1, alto);
}

Campos& Pagina::campos() {
  if (!campos_) {
    campos_.emplace(pagina_);
    agregar(campos_->widget());
  }
  return *campos_;
}

void Pagina::pie_izquierda(QWidget* enlace) {
  enlace->setFont(agrandada(enlace->font(), 1.1, false));
  pie_->insertWidget(pie_izquierda_++, enlace);
}

void Pagina::pie_derecha(QWidget* enlace) {
  enlace->setFont(agrandada(enlace->font(), 1.1, false));
  pie_->addWidget(enlace);
}

}  // namespace velmora::aspecto
