/*
 * Bundles references to the system services so that they travel as one argument; it owns none of
 * them, so each object must outlive the bundle, and initializers follow the member order.
 */
#pragma once
// The services the wizard's logic reaches the system through.
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/folder_reader.h"
#include "platform/log.h"
#include "platform/privileges.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/worker.h"
#include "ui/application.h"

namespace ui {

struct Services {
  Application& application;
  platform::FileSystem& fileSystem;
  platform::Registry& registry;
  platform::Shell& shell;
  platform::Dialogs& dialogs;
  platform::Log& log;
  platform::Worker& worker;
  platform::FolderReader& folders;
  platform::Privileges& privileges;
};

}  // namespace ui
