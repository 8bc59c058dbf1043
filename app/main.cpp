// InstallOstvane: the configuration wizard of Quellfront:Ostvane.
#include <windows.h>

#include <cstdlib>
#include <optional>

#include "base/texts.h"

#include "app/application_window.h"
#include "app/wizard_window.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/make_program.h"
#include "cli/silent_run.h"
#include "integration/installed/registration.h"
#include "platform/errors.h"
#include "platform/win32/file_log.h"
#include "platform/win32/handles.h"
#include "platform/win32/late_bound.h"
#include "platform/win32/ui_language.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_privileges.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "ui/application.h"
#include "ui/win32/message_box.h"
#include "ui/win32/win32_folder_reader.h"
#include "ui/win32/win32_worker.h"
#include "wizard/form.h"

// The stock terminate handler prints the demangled type of an escaped
// exception, which links the whole demangler in; a window program has no
// console to print on, and the application object lets nothing escape.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The standard library's own failures (out of memory, a string past its
// maximum size) end the program here: the library's versions build their
// exception texts with its printf and old string class, a third of the exe.
namespace std {
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
}  // namespace std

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

cli::CommandLine ReadCommandLine(const std::string& startFolder) {
  std::string text = platform::win32::Narrow(GetCommandLineW());
  return cli::ParseCommandLine(cli::SplitArguments(cli::SkipProgramName(text)), startFolder);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything loads a DLL: the exe may sit in a download folder that
  // holds a planted DLL of a name Windows would otherwise look for there.
  platform::win32::RestrictDllSearchToSystemFolder();
  // Version 6, through the manifest: the controls' themed classes.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  platform::win32::late::InitCommonControlsEx(&controls);
  // A drive without a medium is an I/O error for the wizard, not a system dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  platform::win32::Win32FileSystem fileSystem;
  // The mod a made program carries, before any text is asked for.
  std::string carried = cli::LoadCarriedMod(fileSystem);
  if (!carried.empty()) {
    MessageBoxW(nullptr, platform::win32::Widen(carried).c_str(), L"InstallOstvane",
                MB_ICONERROR | MB_OK);
    return cli::kDamagedPackage;
  }
  cli::CommandLine line = ReadCommandLine(fileSystem.WorkingFolder());
  // The player's language: /lang, else the one the system speaks to the
  // user. A run without any window stays in English, as its log does.
  base::Language language =
      line.language.value_or(base::LanguageForLangId(platform::win32::UserInterfaceLanguage()));
  base::SetLanguage(line.silent ? base::Language::English : language);
  std::optional<platform::win32::FileLog> fileLog;
  platform::NullLog noLog;
  // Opened for a bad command line too, so that a script learns why.
  if (!line.logFile.empty()) {
    fileLog.emplace(line.logFile);
    if (!fileLog->ok()) {
      line.Fail(base::TextId::LogNotWritable, line.logFile);
      fileLog.reset();
    }
  }
  platform::Log& log = fileLog ? static_cast<platform::Log&>(*fileLog) : noLog;

  platform::win32::ComApartment com;
  ui::win32::Win32Dialogs dialogs;
  ui::Application application(dialogs);
  application.SetTitle(std::string(base::Text(base::TextId::AppTitle)));
  platform::win32::Win32Registry registry;
  platform::win32::Win32Shell shell;
  ui::win32::Win32Worker worker(application);
  ui::win32::Win32FolderReader folders(application);
  platform::win32::Win32Privileges privileges;
  ui::Services services{application, fileSystem, registry, shell,     dialogs,
                        log,         worker,     folders,  privileges};

  if (!line.error.empty()) {
    log.Write("bad command line: " + line.error);
    if (!line.silent)
      platform::ShowMessage(dialogs, cli::UsageText(cli::ErrorText(line)),
                            platform::BoxKind::Error);
    return cli::kBadCommandLine;
  }
  if (!line.make.empty()) return cli::RunMake(line, fileSystem, dialogs, log);
  if (!line.cleanup.empty())
    return integration::CleanUpUninstaller(
               fileSystem, shell, line.cleanup, [] { Sleep(200); }, log)
               ? cli::kDone
               : cli::kTaskFailed;
  // A copy that removed the uninstaller earlier has ended by now. An
  // elevated run leaves the temporary folder, which the player's programs
  // may change, alone.
  bool elevated = true;
  try {
    elevated = privileges.Elevated();
  } catch (const platform::Error&) {
  }
  for (const std::string& helper : {integration::CleanupName(), integration::CleanupName(2)})
    if (!elevated && fileSystem.FileExists(fileSystem.TempFolder() + helper))
      fileSystem.RemoveFile(fileSystem.TempFolder() + helper);
  if (line.remove) return cli::RunRemoval(line, services);
  if (line.silent) return cli::RunSilent(line, services);

  app::ApplicationWindow applicationWindow(application.Title());
  shell.SetOwner(applicationWindow.hwnd());
  dialogs.SetOwner(applicationWindow.hwnd());

  int exitCode = 1;
  application.Dispatch([&] {
    wizard::TForm1 form(services);
    app::WizardWindow window(form, application, applicationWindow);
    dialogs.SetOwner(window.hwnd());
    window.Show();
    exitCode = RunMessageLoop(window.hwnd());
  });
  // A look still waiting on a folder (a share whose server is gone) would
  // outlive what it uses: the process ends here, the window long gone.
  if (folders.LooksWaiting()) ExitProcess(static_cast<UINT>(exitCode));
  return exitCode;
}
