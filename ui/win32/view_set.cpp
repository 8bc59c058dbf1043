#include "ui/win32/view_set.h"

#include <algorithm>
#include <utility>

namespace ui::win32 {

// Stands in for a hidden control's view until the control is first shown.
class ViewSet::Placeholder final : public ui::ControlView {
 public:
  Placeholder(ui::Control& model, ViewSet& set) : model_(model), set_(set) {
    model_.AttachView(this);
  }
  ~Placeholder() override { model_.DetachView(this); }
  void ModelChanged(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::Visible && model_.Visible()) set_.MakeDeferred();
  }

 private:
  ui::Control& model_;
  ViewSet& set_;
};

ViewSet::ViewSet(ViewMaker& maker) : maker_(maker) {}
ViewSet::~ViewSet() = default;

void ViewSet::Add(std::size_t key, ui::Control& model, bool deferrable) {
  Entry entry{key, nullptr};
  if (deferrable && !model.Visible()) {
    placeholders_.push_back(std::make_unique<Placeholder>(model, *this));
    deferred_ = true;
  } else {
    entry.view = maker_.MakeView(key);
  }
  entries_.push_back(std::move(entry));
}

void ViewSet::MakeDeferred() {
  if (!deferred_) return;
  deferred_ = false;
  for (Entry& entry : entries_)
    if (!entry.view) entry.view = maker_.MakeView(entry.key);
  // A window made later lies on top of its siblings: each goes back to its place.
  // By parent, the window the next one goes below; a window has few parents.
  std::vector<std::pair<HWND, HWND>> above;
  for (Entry& entry : entries_) {
    HWND window = entry.view->hwnd();
    HWND parent = GetParent(window);
    auto at = std::find_if(above.begin(), above.end(), [&](auto& p) { return p.first == parent; });
    if (at == above.end()) at = above.insert(above.end(), {parent, HWND_TOP});
    SetWindowPos(window, at->second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    at->second = window;
  }
}

void ViewSet::Place(HFONT font, int dpi) {
  for (Entry& entry : entries_)
    if (entry.view) entry.view->Place(maker_.Bounds(entry.key), font, dpi);
}

HWND ViewSet::Window(std::size_t key) const {
  for (const Entry& entry : entries_)
    if (entry.key == key && entry.view) return entry.view->hwnd();
  return nullptr;
}

}  // namespace ui::win32
