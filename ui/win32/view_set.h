#pragma once
// The views of one window's controls, in the order they were added. Win32
// tabs through siblings in their z-order, top first, so the set keeps each
// parent's children stacked in that order. A control that is hidden when
// added gets its view when it is first shown: a window costs start-up time
// (a drop-down list is one of its own).
#include <windows.h>

#include <memory>
#include <vector>

#include "ui/controls/control.h"
#include "ui/win32/view.h"

namespace ui::win32 {

// What the set asks of the window whose views it holds, by the window's own
// key for each control.
class ViewMaker {
 public:
  virtual std::unique_ptr<View> MakeView(std::size_t key) = 0;
  // Where the control lies now, in its parent's client area.
  virtual RECT Bounds(std::size_t key) const = 0;

 protected:
  ~ViewMaker() = default;
};

class ViewSet {
 public:
  explicit ViewSet(ViewMaker& maker);
  ~ViewSet();
  ViewSet(const ViewSet&) = delete;
  ViewSet& operator=(const ViewSet&) = delete;

  // Adds `model`'s view below those added before it among its parent's
  // children, made now, or, when `deferrable` and the model is hidden, when
  // any deferred model is first shown.
  void Add(std::size_t key, ui::Control& model, bool deferrable);
  // Every view made so far, moved and given `font`, as after a change of
  // resolution.
  void Place(HFONT font, int dpi);
  // The view's window; nullptr while it is deferred.
  HWND Window(std::size_t key) const;

 private:
  class Placeholder;
  struct Entry {
    std::size_t key;
    std::unique_ptr<View> view;
  };
  void MakeDeferred();

  ViewMaker& maker_;
  std::vector<Entry> entries_;
  // Kept until the set goes: one is in the middle of its own notification
  // when its model gets its real view. They go first, detaching only from a
  // model that never got one.
  std::vector<std::unique_ptr<Placeholder>> placeholders_;
  bool deferred_ = false;
};

}  // namespace ui::win32
