#include "wizard/update5_enlace.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace velmora {

Enlace::Enlace(const QString& texto, std::function<void()> accion, QWidget* parent)
    : QLabel(texto, parent), accion_(std::move(accion)) {
  setWordWrap(true);
  setCursor(Qt::PointingHandCursor);
}

void Enlace::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && accion_)
    accion_();
}

AreaBoton::AreaBoton(std::function<void()> accion, QWidget* parent)
    : QFrame(parent), accion_(std::move(accion)) {
  setCursor(Qt::PointingHandCursor);
  setFrameShape(QFrame::StyledPanel);
  setStyleSheet("velmora--AreaBoton { border-radius: 12px; }");
  setLayout(new QHBoxLayout);
}

void AreaBoton::agregar(QWidget* hijo) {
  hijo->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout()->addWidget(hijo);
}

void AreaBoton::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && accion_)
    accion_();
}

}  // namespace velmora
