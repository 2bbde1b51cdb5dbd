#include "wizard/update5_enlace.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "wizard/update5_aspecto.h"

namespace velmora {
namespace {

bool pulsa(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
         event->key() == Qt::Key_Enter;
}

bool suelta_dentro(const QWidget* widget, const QMouseEvent* event) {
  return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

void pintar_texto(QWidget* widget, const QColor& color) {
  QPalette paleta = widget->palette();
  paleta.setColor(QPalette::WindowText, color);
  widget->setPalette(paleta);
}

}  // namespace

Enlace::Enlace(const QString& texto, std::function<void()> accion, QWidget* parent)
    : QLabel(texto, parent), accion_(std::move(accion)) {
  setWordWrap(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Room for the focus frame around the text.
  setContentsMargins(4, 2, 4, 2);
  pintar_texto(this, aspecto::color_enlace());
}

QSize Enlace::sizeHint() const {
  const int ancho = aspecto::ancho_en_una_linea(*this);
  return {ancho, heightForWidth(ancho)};
}

void Enlace::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (suelta_dentro(this, event) && accion_) accion_();
}

void Enlace::keyPressEvent(QKeyEvent* event) {
  if (!pulsa(event)) return QLabel::keyPressEvent(event);
  event->accept();
  if (accion_) accion_();
}

void Enlace::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  subrayar(true);
}

void Enlace::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  subrayar(false);
}

void Enlace::subrayar(bool si) {
  QFont fuente = font();
  fuente.setUnderline(si);
  setFont(fuente);
  pintar_texto(this, si ? aspecto::color_enlace_hover() : aspecto::color_enlace());
}

void Enlace::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // A dotted frame in the link's colour, whatever the style draws for focus.
  QPainter painter(this);
  painter.setPen(QPen(aspecto::color_enlace(), 1, Qt::DotLine));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

AreaBoton::AreaBoton(std::function<void()> accion, QWidget* parent)
    : QFrame(parent), accion_(std::move(accion)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);  // repainted lighter under the mouse
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(30, 14, 30, 14);
  layout->setSpacing(12);
}

void AreaBoton::agregar(QWidget* hijo) {
  hijo->setAttribute(Qt::WA_TransparentForMouseEvents);
  pintar_texto(hijo, Qt::white);
  layout()->addWidget(hijo);
}

void AreaBoton::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (suelta_dentro(this, event) && accion_) accion_();
}

void AreaBoton::keyPressEvent(QKeyEvent* event) {
  if (!pulsa(event)) return QFrame::keyPressEvent(event);
  event->accept();
  if (accion_) accion_();
}

void AreaBoton::paintEvent(QPaintEvent*) {
  // The round shape: a pill as high as the area, lighter under the mouse.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF forma = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radio = forma.height() / 2;
  const QColor color = isEnabled() ? aspecto::color_marca() : QColor(0x9a, 0xa4, 0xae);
  painter.setPen(Qt::NoPen);
  painter.setBrush(underMouse() ? color.lighter(115) : color);
  painter.drawRoundedRect(forma, radio, radio);
  if (hasFocus()) {
    painter.setPen(QPen(Qt::white, 1.5, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const QRectF anillo = forma.adjusted(4, 4, -4, -4);
    painter.drawRoundedRect(anillo, anillo.height() / 2, anillo.height() / 2);
  }
}

}  // namespace velmora
