#pragma once

#include <string>

namespace tabulon {

// Message-box styles the program uses.
inline constexpr int kStyleOk = 0;           // OK button, no icon
inline constexpr int kStyleExclamation = 48;  // OK button, exclamation icon

// The program's title, the caption of a message box without its own.
inline constexpr const char* kProgramTitle = "Tabulon";

// Shows modal message boxes. Text is 8-bit; a CR in it breaks the line.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Returns when the user has pressed OK. An empty caption means "Tabulon".
  void Show(const std::string& text, const std::string& caption, int style) {
    Present(text, caption.empty() ? kProgramTitle : caption, style);
  }

 protected:
  // Shows the box with its final caption; tests record instead.
  virtual void Present(const std::string& text, const std::string& caption, int style) = 0;
};

// Message boxes on the screen (QMessageBox).
class ScreenMessageBoxes : public MessageBoxes {
 protected:
  void Present(const std::string& text, const std::string& caption, int style) override;
};

}  // namespace tabulon
