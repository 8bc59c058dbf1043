#pragma once
// Modal message boxes.
#include <string>

namespace platform {

enum class BoxKind { Error, Confirm };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No, Closed };

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  BoxKind kind = BoxKind::Error;  // picks the icon
  BoxButtons buttons = BoxButtons::Ok;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual BoxAnswer Show(const MessageBoxRequest& request) = 0;
};

// The wizard's two kinds: "Error" boxes and "Confirm" boxes.
BoxAnswer ShowMessage(Dialogs& dialogs, const std::string& text, BoxKind kind,
                      BoxButtons buttons = BoxButtons::Ok);

}  // namespace platform
