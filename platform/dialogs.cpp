#include "platform/dialogs.h"

namespace platform {

BoxAnswer ShowMessage(Dialogs& dialogs, const std::string& text, BoxKind kind, BoxButtons buttons,
                      bool defaultNo) {
  MessageBoxRequest request;
  request.caption = kind == BoxKind::Error  ? "Error"
                    : kind == BoxKind::Info ? "Information"
                                            : "Confirm";
  request.defaultNo = defaultNo && buttons == BoxButtons::YesNo;
  request.text = text;
  request.kind = kind;
  request.buttons = buttons;
  return dialogs.Show(request);
}

}  // namespace platform
