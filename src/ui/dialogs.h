#pragma once
// The dialog port: every message box, status note and picker the system shows goes through it.
// Codes follow the platform's message box: buttons 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No;
// icons 16 stop, 32 question, 48 exclamation, 64 information; 256 makes the second button the
// default (292 = Yes/No, question, No by default). Results: 1 OK, 2 Cancel, 6 Yes, 7 No, -1 when
// a time-out closed the box.
#include <chrono>
#include <optional>
#include <string>

namespace ui {

enum Button {
  kOk = 1,
  kCancel = 2,
  kAbort = 3,
  kRetry = 4,
  kIgnore = 5,
  kYes = 6,
  kNo = 7,
  kTimedOut = -1
};

inline constexpr int kIconStop = 16;
inline constexpr int kIconQuestion = 32;
inline constexpr int kIconExclamation = 48;
inline constexpr int kIconInformation = 64;
inline constexpr int kYesNo = 4;
inline constexpr int kSecondDefault = 256;
inline constexpr int kAskYesNo = kYesNo + kIconQuestion + kSecondDefault;  // 292

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // An empty title means the platform's default title.
  int message_box(const std::string& text, int code = 0, const std::string& title = {},
                  std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
    return do_message_box(text, code, title, timeout);
  }
  // A status note that does not stop the run; it closes by itself after `seconds` (0: stays).
  void status(const std::string& text, int seconds = 0) { do_status(text, seconds); }
  // Folder and file pickers: the picked Windows path, or nullopt when cancelled.
  std::optional<std::string> pick_folder(const std::string& start, const std::string& caption) {
    return do_pick_folder(start, caption);
  }
  std::optional<std::string> pick_file(const std::string& start, const std::string& filter,
                                       const std::string& caption) {
    return do_pick_file(start, filter, caption);
  }
  std::optional<std::string> input_box(const std::string& prompt, const std::string& title,
                                       const std::string& initial = {}) {
    return do_input_box(prompt, title, initial);
  }
  // Processes pending window events (the waits that keep windows alive).
  void pump() { do_pump(); }

 protected:
  virtual int do_message_box(const std::string& text, int code, const std::string& title,
                             std::optional<std::chrono::milliseconds> timeout) = 0;
  virtual void do_status(const std::string& text, int seconds) = 0;
  virtual std::optional<std::string> do_pick_folder(const std::string& start,
                                                    const std::string& caption) = 0;
  virtual std::optional<std::string> do_pick_file(const std::string& start,
                                                  const std::string& filter,
                                                  const std::string& caption) = 0;
  virtual std::optional<std::string> do_input_box(const std::string& prompt,
                                                  const std::string& title,
                                                  const std::string& initial) = 0;
  virtual void do_pump() = 0;
};

}  // namespace ui
