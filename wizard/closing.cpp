#include "integration/package_launch.h"
#include "platform/dialogs.h"
#include "wizard/form.h"

namespace wizard {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

void TForm1::Button1Click() { Close(); }

bool TForm1::FormCloseQuery() {
  if (Finished) return true;
  return platform::ShowMessage(services_.dialogs,
                               "Configuration not finished. Do you still want to exit ? ",
                               BoxKind::Confirm, BoxButtons::YesNo) == BoxAnswer::Yes;
}

void TForm1::FormClose() {
  if (!Finished) return;
  auto result =
      integration::HandOnPackage(services_.fileSystem, services_.shell, SystemDir, services_.log);
  if (result.outcome == integration::PackageOutcome::Missing)
    platform::ShowMessage(services_.dialogs, result.message, BoxKind::Confirm);
  else if (result.outcome == integration::PackageOutcome::Failed)
    platform::ShowMessage(services_.dialogs, result.message, BoxKind::Error);
}

bool TForm1::Close() {
  // One close at a time: a request that comes while the question or the
  // closing's own box is up starts nothing.
  if (closed_ || closing_) return false;
  closing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_};
  if (!FormCloseQuery()) return false;
  FormClose();
  closed_ = true;
  if (OnClosed) OnClosed();
  return true;
}

bool TForm1::QueryEndSession() {
  if (closed_) return true;
  // The quit question is already up: the player's answer to it decides; a
  // second question would stand behind the first. A finished wizard closes anyway.
  if (closing_) return Finished;
  return FormCloseQuery();
}

}  // namespace wizard
