#include "platform/dialogs.h"

namespace platform {

BoxAnswer ShowMessage(Dialogs& dialogs, const std::string& text, BoxKind kind, BoxButtons buttons) {
  MessageBoxRequest request;
  request.caption = kind == BoxKind::Error ? "Error" : "Confirm";
  request.text = text;
  request.kind = kind;
  request.buttons = buttons;
  return dialogs.Show(request);
}

}  // namespace platform
