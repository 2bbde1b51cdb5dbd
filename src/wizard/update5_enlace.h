#pragma once
// The wizard's links: word-wrapped labels with a hand cursor that act on a click, and the start
// button's area, whose label and icon pass their clicks on to it.
#include <QFrame>
#include <QLabel>

#include <functional>

class QMouseEvent;

namespace velmora {

class Enlace final : public QLabel {
 public:
  Enlace(const QString& texto, std::function<void()> accion, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> accion_;
};

class AreaBoton final : public QFrame {
 public:
  AreaBoton(std::function<void()> accion, QWidget* parent = nullptr);
  // A child shown on the area: its clicks reach the area.
  void agregar(QWidget* hijo);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> accion_;
};

}  // namespace velmora
