#pragma once
// Dialogs for tests: answers come from a queue and every call is recorded.
#include <deque>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace ui {

struct DialogCall {
  std::string kind;  // "message_box", "status", "pick_folder", "pick_file", "input_box"
  std::string text;
  int code = 0;
  std::string title;
};

class ScriptedDialogs final : public Dialogs {
 public:
  // Answers are taken in order. A message box without a queued answer returns its default
  // button (OK, or the default of its button set); a picker or input box without one cancels.
  void answer(int button) { buttons_.push_back(button); }
  void answer_text(std::string text) { texts_.push_back(std::move(text)); }

  const std::vector<DialogCall>& calls() const { return calls_; }
  int pumps() const { return pumps_; }
  void clear() { calls_.clear(); }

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
  void do_pump() override { ++pumps_; }

 private:
  std::optional<std::string> next_text();
  std::deque<int> buttons_;
  std::deque<std::string> texts_;
  std::vector<DialogCall> calls_;
  int pumps_ = 0;
};

// The default button of a message box code (for a time-out-free default answer).
int default_button(int code);

}  // namespace ui
