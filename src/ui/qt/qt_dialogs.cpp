/*
 * Shows each dialog of the port as a Qt widget and turns the outcome back into the port's result
 * codes or Windows paths. Message box codes are split by bit masks into icon, buttons and default
 * button. Text goes in as UTF-8 and start folders pass through the native mapper; picked paths
 * return through the Windows mapper. Message boxes, pickers and input boxes block until answered,
 * while a status note stays up as the run goes on.
 */
#include "ui/qt/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace ui {
namespace {

QString q(const std::string& text) {
  return QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
}

QMessageBox::Icon icon_of(int code) {
  // Bits 4 to 6 hold the icon: 292 is 0x124, which leaves 0x20, the question icon.
  switch (code & 0x70) {
    case kIconStop:
      return QMessageBox::Critical;
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconExclamation:
      return QMessageBox::Warning;
    case kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

struct ButtonSpec {
  const char* text;
  int result;
};

std::vector<ButtonSpec> buttons_of(int code) {
  // The low four bits choose the button set: 292 leaves 4, Yes/No. An unlisted value gets a lone
  // OK button.
  switch (code & 0x0F) {
    case 1:
      return {{"Aceptar", kOk}, {"Cancelar", kCancel}};
    case 2:
      return {{"Anular", kAbort}, {"Reintentar", kRetry}, {"Omitir", kIgnore}};
    case 3:
      return {{"Sí", kYes}, {"No", kNo}, {"Cancelar", kCancel}};
    case 4:
      return {{"Sí", kYes}, {"No", kNo}};
    case 5:
      return {{"Reintentar", kRetry}, {"Cancelar", kCancel}};
    default:
      return {{"Aceptar", kOk}};
  }
}

}  // namespace

QtDialogs::QtDialogs(PathMapper to_native, PathMapper to_windows)
    : to_native_(std::move(to_native)), to_windows_(std::move(to_windows)) {}
QtDialogs::~QtDialogs() = default;

int QtDialogs::do_message_box(const std::string& text, int code, const std::string& title,
                              std::optional<std::chrono::milliseconds> timeout) {
  QMessageBox box(icon_of(code), q(title.empty() ? std::string("Velmora") : title), q(text),
                  QMessageBox::NoButton, parent_);
  auto specs = buttons_of(code);
  std::vector<QPushButton*> buttons;
  for (const auto& spec : specs)
    buttons.push_back(box.addButton(QString::fromUtf8(spec.text), QMessageBox::ActionRole));
  // Counts from zero, and 512 wins over 256: 292 has only 256 set, so index 1, "No", becomes the
  // default. An index past the last button, as with 256 on a lone OK box, sets no default.
  std::size_t default_index = (code & 512) ? 2 : (code & kSecondDefault) ? 1 : 0;
  if (default_index < buttons.size()) box.setDefaultButton(buttons[default_index]);
  bool timed_out = false;
  if (timeout) {
    // The box is the timer's context object, so an early answer destroys the pending call together
    // with the box and the locals it captures.
    QTimer::singleShot(static_cast<int>(timeout->count()), &box, [&] {
      timed_out = true;
      box.done(0);
    });
  }
  box.exec();
  // Tested before the buttons, because a time-out leaves none clicked and would otherwise be
  // reported as Cancel or OK.
  if (timed_out) return kTimedOut;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return specs[i].result;
  // Reached when the box ended without one of its buttons. A Yes/No box then gives kCancel, so a
  // caller should not take "not kNo" for a yes.
  return specs.size() > 1 ? kCancel : kOk;
}

void QtDialogs::do_status(const std::string& text, int seconds) {
  // One note at a time: a new text replaces the one on screen.
  status_box_ = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString(), q(text),
                                              QMessageBox::NoButton, parent_);
  status_box_->setModal(false);
  status_box_->show();
  // Bound to this note, so the timer of a replaced note cannot hide its successor.
  if (seconds > 0) QTimer::singleShot(seconds * 1000, status_box_.get(), &QWidget::hide);
  // The caller goes on working without returning to the event loop; this lets the note be drawn
  // first.
  QApplication::processEvents();
}

std::optional<std::string> QtDialogs::do_pick_folder(const std::string& start,
                                                     const std::string& caption) {
  QString folder = QFileDialog::getExistingDirectory(parent_, q(caption),
                                                     q(start.empty() ? start : to_native_(start)));
  if (folder.isEmpty()) return std::nullopt;
  return to_windows_(folder.toStdString());
}

std::optional<std::string> QtDialogs::do_pick_file(const std::string& start,
                                                   const std::string& filter,
                                                   const std::string& caption) {
  QString file = QFileDialog::getOpenFileName(
      parent_, q(caption), q(start.empty() ? start : to_native_(start)), q(filter));
  if (file.isEmpty()) return std::nullopt;
  return to_windows_(file.toStdString());
}

std::optional<std::string> QtDialogs::do_input_box(const std::string& prompt,
                                                   const std::string& title,
                                                   const std::string& initial) {
  bool ok = false;
  QString text =
      QInputDialog::getText(parent_, q(title), q(prompt), QLineEdit::Normal, q(initial), &ok);
  // The flag, not the text, marks a cancel: OK on an empty field returns an empty string.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

void QtDialogs::do_pump() {
  QApplication::processEvents();
}

}  // namespace ui
