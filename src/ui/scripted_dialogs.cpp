/*
 * Answers dialogs from queues instead of a screen, and logs calls so that they can be checked
 * afterwards. Button codes come from one queue; pickers and input boxes share another, so its
 * texts must be queued in the order those dialogs will open. When a queue runs out, each kind of
 * dialog has its own fallback.
 */
#include "ui/scripted_dialogs.h"

namespace ui {

// Falls back to the first button when the flagged one does not exist: 292 gives kNo, 3 + 512 gives
// kCancel, but 4 + 512 gives kYes.
int default_button(int code) {
  int buttons = code & 0x0F;
  bool second = (code & kSecondDefault) != 0;
  bool third = (code & 512) != 0;
  switch (buttons) {
    case 1:
      return second ? kCancel : kOk;
    case 2:
      return third ? kIgnore : (second ? kRetry : kAbort);
    case 3:
      return third ? kCancel : (second ? kNo : kYes);
    case 4:
      return second ? kNo : kYes;
    case 5:
      return second ? kCancel : kRetry;
    default:
      return kOk;
  }
}

int ScriptedDialogs::do_message_box(const std::string& text, int code, const std::string& title,
                                    std::optional<std::chrono::milliseconds> timeout) {
  calls_.push_back({"message_box", text, code, title});
  // With no scripted answer, a box with a time-out counts as expired; any other takes its default
  // button.
  if (buttons_.empty()) return timeout ? kTimedOut : default_button(code);
  int button = buttons_.front();
  buttons_.pop_front();
  return button;
}

void ScriptedDialogs::do_status(const std::string& text, int seconds) {
  calls_.push_back({"status", text, seconds, {}});
}

std::optional<std::string> ScriptedDialogs::next_text() {
  // For the pickers an exhausted queue reads as a cancel.
  if (texts_.empty()) return std::nullopt;
  std::string text = std::move(texts_.front());
  texts_.pop_front();
  return text;
}

std::optional<std::string> ScriptedDialogs::do_pick_folder(const std::string& start,
                                                           const std::string& caption) {
  calls_.push_back({"pick_folder", caption, 0, start});
  return next_text();
}

std::optional<std::string> ScriptedDialogs::do_pick_file(const std::string& start,
                                                         const std::string& filter,
                                                         const std::string& caption) {
  calls_.push_back({"pick_file", caption, 0, start + "|" + filter});
  return next_text();
}

std::optional<std::string> ScriptedDialogs::do_input_box(const std::string& prompt,
                                                         const std::string& title,
                                                         const std::string& initial) {
  calls_.push_back({"input_box", prompt, 0, title});
  auto text = next_text();
  // An exhausted queue accepts the initial text unchanged, so this dialog never reports a cancel.
  return text ? text : std::optional<std::string>(initial);
}

}  // namespace ui
