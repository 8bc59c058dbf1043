/*
 * Builds one set of fakes and ties them together, so code given `services` and a test looking at
 * the members work on the same state.
 */
#pragma once
// The whole in-memory platform, wired as the wizard expects it.
#include "tests/fakes/manual_folder_reader.h"
#include "tests/fakes/manual_worker.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/memory_privileges.h"
#include "tests/fakes/memory_registry.h"
#include "tests/fakes/recording_log.h"
#include "tests/fakes/recording_shell.h"
#include "tests/fakes/scripted_dialogs.h"
#include "ui/application.h"
#include "ui/services.h"

namespace fakes {

struct TestPlatform {
  TestPlatform() {
    application.SetTitle("Ostvane Configuration");
    shell.fileSystem = &fileSystem;
    folders.application = &application;
    privileges.fileSystem = &fileSystem;
    // This lambda and the pointers above refer to this very object, so a copy or move would still
    // point at the first one.
    fileSystem.onLookThread = [this] { return folders.insideLooks > 0; };
  }

  // Members are built from top to bottom: application needs dialogs, and services needs all the
  // others, so it comes last.
  ScriptedDialogs dialogs;
  ui::Application application{dialogs};
  MemoryFileSystem fileSystem;
  MemoryRegistry registry;
  RecordingShell shell;
  RecordingLog log;
  ManualWorker worker;
  ManualFolderReader folders;
  MemoryPrivileges privileges;
  ui::Services services{application, fileSystem, registry, shell,     dialogs,
                        log,         worker,     folders,  privileges};

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    return texts;
  }
};

}  // namespace fakes
