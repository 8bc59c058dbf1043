#pragma once
// The views of one window's controls, in the order they were added. Win32
// tabs through siblings in their z-order, top first, so the set keeps each
// parent's children stacked in that order. A control that is hidden when
// added gets its view when it is first shown: a window costs start-up time
// (a drop-down list is one of its own).
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/controls/control.h"
#include "ui/win32/view.h"

namespace win32 {

class ViewSet {
 public:
  using Make = std::function<std::unique_ptr<View>()>;
  ViewSet();
  ~ViewSet();
  ViewSet(const ViewSet&) = delete;
  ViewSet& operator=(const ViewSet&) = delete;

  // Adds `model`'s view below those added before it among its parent's
  // children, made by `make` now, or, when `deferrable` and the model is
  // hidden, when any deferred model is first shown. `key` is the caller's
  // name for it.
  void Add(std::size_t key, platform::Control& model, bool deferrable, Make make);
  // Every view made so far, moved and given `font`, as after a change of
  // resolution.
  void Place(const std::function<RECT(std::size_t key)>& bounds, HFONT font, int dpi);
  // The view's window; nullptr while it is deferred.
  HWND Window(std::size_t key) const;

 private:
  class Placeholder;
  struct Entry {
    std::size_t key;
    Make make;
    std::unique_ptr<View> view;
  };
  void MakeDeferred();

  std::vector<Entry> entries_;
  // Kept until the set goes: one is in the middle of its own notification
  // when its model gets its real view. They go first, detaching only from a
  // model that never got one.
  std::vector<std::unique_ptr<Placeholder>> placeholders_;
  bool deferred_ = false;
};

}  // namespace win32
