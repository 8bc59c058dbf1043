#pragma once
// Modal message boxes.
#include <string>

namespace platform {

// Info: a box that only tells (installed, removed), with the information icon.
enum class BoxKind { Error, Confirm, Info };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No, Closed };

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  BoxKind kind = BoxKind::Error;  // picks the icon
  BoxButtons buttons = BoxButtons::Ok;
  bool defaultNo = false;  // Yes/No whose Enter is No: a question whose safe answer is No
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual BoxAnswer Show(const MessageBoxRequest& request) = 0;
};

// The wizard's kinds: "Error" boxes, "Confirm" boxes and "Information" boxes.
BoxAnswer ShowMessage(Dialogs& dialogs, const std::string& text, BoxKind kind,
                      BoxButtons buttons = BoxButtons::Ok, bool defaultNo = false);

}  // namespace platform
