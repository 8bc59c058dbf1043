/*
 * Builds a message box request with the caption that fits its kind and hands it to the dialogs,
 * returning their answer.
 */
#include "platform/dialogs.h"
#include "base/texts.h"

namespace platform {

BoxAnswer ShowMessage(Dialogs& dialogs, const std::string& text, BoxKind kind, BoxButtons buttons,
                      bool defaultNo) {
  MessageBoxRequest request;
  request.caption = base::Text(kind == BoxKind::Error  ? base::TextId::ErrorCaption
                               : kind == BoxKind::Info ? base::TextId::InfoCaption
                                                       : base::TextId::ConfirmCaption);
  // With a lone OK button there is no No to preselect, so the flag is dropped.
  request.defaultNo = defaultNo && buttons == BoxButtons::YesNo;
  request.text = text;
  request.kind = kind;
  request.buttons = buttons;
  return dialogs.Show(request);
}

}  // namespace platform
