#pragma once
// Portable control models. They hold what the wizard reads and sets; a view,
// when attached, mirrors them on screen and feeds the user's actions back.
#include <functional>
#include <string>
#include <vector>

namespace ui {

enum class Aspect { Visible, Enabled, Caption, Checked, Lines, Items, Selection, Position, Shield };

class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void ModelChanged(Aspect aspect) = 0;
};

class Control {
 public:
  virtual ~Control() = default;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  void AttachView(ControlView* view) { view_ = view; }
  // Leaves a view that has been replaced in the meantime attached.
  void DetachView(ControlView* view) {
    if (view_ == view) view_ = nullptr;
  }

 protected:
  void Notify(Aspect aspect) {
    if (view_) view_->ModelChanged(aspect);
  }

 private:
  ControlView* view_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
};

// Types of their own, though they add nothing, so that each gets its own view.
class Label final : public Control {};
class Panel final : public Control {};
class Image final : public Control {};

class Button : public Control {
 public:
  std::function<void()> OnClick;
  // A click by the user (or a program acting as one).
  void Click() {
    if (Enabled() && OnClick) OnClick();
  }
  // The shield beside the caption: the click will ask for an administrator's
  // rights.
  bool Shield() const { return shield_; }
  void SetShield(bool shield);

 private:
  bool shield_ = false;
};

class CheckBox : public Control {
 public:
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 private:
  bool checked_ = false;
};

class Memo : public Control {
 public:
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  void Clear() { SetLines({}); }
  // Replaces line `index`, appending lines as needed. A trailing line break is
  // the line's end, not part of its text.
  void PutLine(std::size_t index, std::string text);

 private:
  std::vector<std::string> lines_;
};

// How far a long piece of work has come, in per cent.
class ProgressBar : public Control {
 public:
  int Position() const { return position_; }
  void SetPosition(int percent) {
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (percent == position_) return;
    position_ = percent;
    Notify(Aspect::Position);
  }

 private:
  int position_ = 0;
};

}  // namespace ui
