// InstallOstvane: the configuration wizard of Quellfront:Ostvane.
#include <windows.h>

#include <cstdlib>

#include "app/application_window.h"
#include "app/wizard_window.h"
#include "platform/application.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "wizard/form.h"

// The stock terminate handler prints the demangled type of an escaped
// exception, which links the whole demangler in; a window program has no
// console to print on, and the application object lets nothing escape.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

int RunMessageLoop(HWND form) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsWindow(form) && IsDialogMessageW(form, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A drive without a medium is an I/O error for the wizard, not a system dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  win32::ComApartment com;
  win32::Win32Dialogs dialogs;
  platform::Application application(dialogs);
  application.SetTitle("Ostvane Configuration");
  app::ApplicationWindow applicationWindow(application.Title());

  win32::Win32FileSystem fileSystem;
  win32::Win32Registry registry;
  win32::Win32Shell shell;
  shell.SetOwner(applicationWindow.hwnd());
  dialogs.SetOwner(applicationWindow.hwnd());
  platform::Services services{application, fileSystem, registry, shell, dialogs};

  int exitCode = 1;
  application.Dispatch([&] {
    wizard::TForm1 form(services);
    app::WizardWindow window(form, application, applicationWindow);
    dialogs.SetOwner(window.hwnd());
    window.Show();
    exitCode = RunMessageLoop(window.hwnd());
  });
  return exitCode;
}
