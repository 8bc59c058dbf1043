#include "platform/dialogs.h"
#include "wizard/form.h"

namespace wizard {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

namespace {
constexpr const char* kPackage = "OstvaneDemo.umod";
}

void TForm1::Button1Click() { Close(); }

bool TForm1::FormCloseQuery() {
  if (Finished) return true;
  return platform::ShowMessage(services_.dialogs,
                               "Configuration not finished. Do you still want to exit ? ",
                               BoxKind::Confirm, BoxButtons::YesNo) == BoxAnswer::Yes;
}

void TForm1::FormClose() {
  if (!Finished) return;
  platform::FileSystem& fs = services_.fileSystem;
  std::string programFolder = fs.ProgramFolder();
  fs.SetWorkingFolder(programFolder);
  if (!fs.FileExists(kPackage)) {
    platform::ShowMessage(services_.dialogs, "Cant find OstvaneDemo.umod", BoxKind::Confirm);
    return;
  }
  // The full path beside the program, so no search path can pick another file.
  std::string package = programFolder + kPackage;
  if (!services_.shell.OpenDocument(package, programFolder))
    platform::ShowMessage(
        services_.dialogs,
        "Cant open " + std::string(kPackage) + ": no program is registered to open it",
        BoxKind::Error);
}

bool TForm1::Close() {
  if (closed_ || !FormCloseQuery()) return false;
  FormClose();
  closed_ = true;
  if (OnClosed) OnClosed();
  return true;
}

bool TForm1::QueryEndSession() { return closed_ || FormCloseQuery(); }

}  // namespace wizard
