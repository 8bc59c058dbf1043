/*
 * Setters store the value before notifying, so the attached view, told only which aspect changed,
 * can read the new state back. Setters of a single value return early when it is unchanged, so a
 * view echoing it cannot start a loop.
 */
#include "ui/controls/control.h"

namespace ui {

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Notify(Aspect::Visible);
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Notify(Aspect::Enabled);
}

void Control::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Notify(Aspect::Caption);
}

void Button::SetShield(bool shield) {
  if (shield_ == shield) return;
  shield_ = shield;
  Notify(Aspect::Shield);
}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Notify(Aspect::Checked);
}

// Compares nothing, so equal lines notify too.
void Memo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Notify(Aspect::Lines);
}

void Memo::PutLine(std::size_t index, std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (lines_.size() <= index) lines_.resize(index + 1);
  lines_[index] = std::move(text);
  Notify(Aspect::Lines);
}

}  // namespace ui
