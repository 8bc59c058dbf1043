#include "integration/package_install.h"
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
  using integration::DeliveryOutcome;
  gamefolder::GameLocation game = Game();
  integration::Delivery delivery = integration::DeliverPackage(
      services_.fileSystem, services_.registry, services_.shell, game, services_.log);
  switch (delivery.outcome) {
    case DeliveryOutcome::Opened:
    case DeliveryOutcome::SetupStarted:
      break;
    case DeliveryOutcome::Missing:
      platform::ShowMessage(services_.dialogs, delivery.message, BoxKind::Confirm);
      break;
    case DeliveryOutcome::Installed:
      platform::ShowMessage(services_.dialogs,
                            "OstvaneDemo.umod was installed into " + game.gameDir,
                            BoxKind::Confirm);
      break;
    default:
      platform::ShowMessage(services_.dialogs, delivery.message, BoxKind::Error);
      break;
  }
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
