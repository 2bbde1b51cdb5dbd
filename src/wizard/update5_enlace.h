#pragma once
// The wizard's links: word-wrapped labels with a hand cursor that act on a click, drawn as links
// (the link colour, underlined under the mouse, a focus frame when the keyboard is on them), and
// the start button's round area, whose label and icon pass their clicks on to it.
#include <QFrame>
#include <QLabel>

#include <functional>

class QEnterEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace velmora {

class Enlace final : public QLabel {
 public:
  Enlace(const QString& texto, std::function<void()> accion, QWidget* parent = nullptr);
  // A link asks for its text on one line; it wraps only where it is given less.
  QSize sizeHint() const override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void subrayar(bool si);

  std::function<void()> accion_;
};

class AreaBoton final : public QFrame {
 public:
  AreaBoton(std::function<void()> accion, QWidget* parent = nullptr);
  // A child shown on the area: its clicks reach the area, its text is drawn in white.
  void agregar(QWidget* hijo);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> accion_;
};

}  // namespace velmora
