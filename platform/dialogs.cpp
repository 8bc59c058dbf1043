#include "platform/dialogs.h"
#include "base/texts.h"

namespace platform {

BoxAnswer ShowMessage(Dialogs& dialogs, const std::string& text, BoxKind kind, BoxButtons buttons) {
  MessageBoxRequest request;
  request.caption = Text(kind == BoxKind::Error ? TextId::ErrorCaption : TextId::ConfirmCaption);
  request.text = text;
  request.kind = kind;
  request.buttons = buttons;
  return dialogs.Show(request);
}

}  // namespace platform
