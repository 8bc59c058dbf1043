#pragma once
// The services the wizard's logic reaches the system through.
#include "ui/application.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/folder_reader.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/worker.h"

namespace platform {

struct Services {
  Application& application;
  FileSystem& fileSystem;
  Registry& registry;
  Shell& shell;
  Dialogs& dialogs;
  Log& log;
  Worker& worker;
  FolderReader& folders;
};

}  // namespace platform
