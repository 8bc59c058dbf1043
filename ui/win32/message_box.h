#pragma once
// The wizard's message boxes. The stock MessageBox ignores Esc and greys out
// the close command in a Yes/No box; these boxes answer No to both.
#include <windows.h>

#include "platform/dialogs.h"

namespace ui::win32 {

// Control ids of a box, for whoever drives one from outside.
enum MessageBoxIds { kBoxIconId = 100, kBoxTextId = 101 };

class Win32Dialogs : public platform::Dialogs {
 public:
  // The window the boxes are modal to.
  void SetOwner(HWND owner) { owner_ = owner; }
  platform::BoxAnswer Show(const platform::MessageBoxRequest& request) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace ui::win32
