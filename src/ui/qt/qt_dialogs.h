#pragma once
// The dialog port over Qt Widgets. Windows paths pass through unchanged: the pickers show the
// native folders the host maps them to and hand back the Windows path.
#include <functional>
#include <memory>

#include "ui/dialogs.h"

class QMessageBox;
class QWidget;

namespace ui {

class QtDialogs final : public Dialogs {
 public:
  // Converts between the Windows paths the system uses and native folders for the pickers.
  using PathMapper = std::function<std::string(const std::string&)>;

  QtDialogs(PathMapper to_native, PathMapper to_windows);
  ~QtDialogs() override;

  void set_parent(QWidget* parent) { parent_ = parent; }

 private:
  int do_message_box(const std::string& text, int code, const std::string& title,
                     std::optional<std::chrono::milliseconds> timeout) override;
  void do_status(const std::string& text, int seconds) override;
  std::optional<std::string> do_pick_folder(const std::string& start,
                                            const std::string& caption) override;
  std::optional<std::string> do_pick_file(const std::string& start, const std::string& filter,
                                          const std::string& caption) override;
  std::optional<std::string> do_input_box(const std::string& prompt, const std::string& title,
                                          const std::string& initial) override;
  void do_pump() override;

 private:
  PathMapper to_native_;
  PathMapper to_windows_;
  QWidget* parent_ = nullptr;
  std::unique_ptr<QMessageBox> status_box_;
};

}  // namespace ui
