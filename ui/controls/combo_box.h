#pragma once
// A drop-down list of texts with one selected (or none, -1).
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/control.h"

namespace ui {

class ComboBox : public Control {
 public:
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    selected_ = -1;
    Notify(Aspect::Items);
  }
  int Selected() const { return selected_; }
  // Shows the selection; raises no OnChange (the program, not the player, chose).
  void SetSelected(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    if (index == selected_) return;
    selected_ = index;
    Notify(Aspect::Selection);
  }
  // The player's choice, as the view reports it: raises OnChange.
  void Choose(int index) {
    if (!Enabled() || index < 0 || index >= static_cast<int>(items_.size())) return;
    SetSelected(index);
    if (OnChange) OnChange();
  }

  std::function<void()> OnChange;

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
};

}  // namespace ui
