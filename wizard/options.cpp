/*
 * Carries out the options ticked on page 3, as ApplyOptions calls for them. Both shortcuts are
 * built from Game and ShortcutArgs, so page 2's check must have filled Game first.
 */
#include "integration/save_game_association.h"
#include "integration/shortcuts.h"
#include "platform/dialogs.h"
#include "wizard/form.h"

namespace wizard {

using integration::ShortcutResult;

void TForm1::CreateDesktopShortcut() {
  auto result = integration::CreateDesktopShortcut(
      services_.shell, integration::GameShortcut(Game, ShortcutArgs), services_.log);
  // A failure is only shown: ApplyOptions still goes on to the next option.
  if (result != ShortcutResult::Saved)
    platform::ShowMessage(services_.dialogs, "Cant create shortcut on Desktop",
                          platform::BoxKind::Error);
}

void TForm1::CreateStartMenuShortcut() {
  auto result = integration::CreateStartMenuShortcut(
      services_.shell, services_.registry, services_.fileSystem,
      integration::GameShortcut(Game, ShortcutArgs), services_.log);
  if (result != ShortcutResult::Saved)
    platform::ShowMessage(services_.dialogs, "Cant create shortcut on Start Menu",
                          platform::BoxKind::Error);
}

// Shows no box of its own; ApplyOptions calls it only when HasTournamentExe is set.
void TForm1::RegisterSaveGames() {
  integration::RegisterSaveGames(services_.registry, services_.shell, Game, services_.log);
}

}  // namespace wizard
