#pragma once
// Views of the plain controls: label, button, check box, memo, panel, picture.
#include <string>

#include <memory>
#include "platform/win32/handles.h"

#include "ui/win32/backdrop.h"
#include "ui/win32/packed_bitmap.h"
#include "ui/win32/view.h"

namespace ui::win32 {

// A caption on the page's background that grows with its text, as an auto-sized label does.
class LabelView : public View {
 public:
  LabelView(ui::Label& model, ui::Application& app, const ViewArgs& args);
  void ModelChanged(ui::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  HBRUSH OnCtlColor(HDC dc) override { return PageBackground(hwnd_, dc); }
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  ~LabelView() override;

 private:
  void FitText();
  // The font for the caption: the form's, or one that has all its letters.
  HFONT TextFont(HDC dc);
  int minimumWidth_;
  std::wstring drawnFace_;
  platform::win32::UniqueGlobalAtom drawnFaceAtom_;
};

class ButtonView : public View {
 public:
  ButtonView(ui::Button& model, ui::Application& app, const ViewArgs& args, bool isDefault);
  void ModelChanged(ui::Aspect aspect) override;
  void OnCommand(WORD code) override;

 private:
  ui::Button& button_;
};

class CheckBoxView : public View {
 public:
  CheckBoxView(ui::CheckBox& model, ui::Application& app, const ViewArgs& args);
  void ModelChanged(ui::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  void OnCommand(WORD code) override;
  HBRUSH OnCtlColor(HDC dc) override { return PageBackground(hwnd_, dc); }

 private:
  // Wider than laid out where a wider face needs it, never past the parent's edge.
  void FitText(int dpi);
  ui::CheckBox& box_;
  int layoutWidth_;
};

class ProgressView : public View {
 public:
  ProgressView(ui::ProgressBar& model, ui::Application& app, const ViewArgs& args);
  void ModelChanged(ui::Aspect aspect) override;

 private:
  ui::ProgressBar& bar_;
};

class MemoView : public View {
 public:
  MemoView(ui::Memo& model, ui::Application& app, const ViewArgs& args);
  void ModelChanged(ui::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  HBRUSH OnCtlColor(HDC dc) override;

 private:
  void SetText();
  void ShowScrollBarIfNeeded();
  ui::Memo& memo_;
};

// The page area: a raised panel whose children are the page's controls.
class PanelView : public View {
 public:
  PanelView(ui::Panel& model, ui::Application& app, const ViewArgs& args);
};

// The background picture: unscaled at 96 dpi, smoothly scaled to its
// window's size above.
class ImageView : public View {
 public:
  ImageView(ui::Image& model, ui::Application& app, const ViewArgs& args, int bitmapResource);
  void Paint(HDC dc);

 private:
  PackedBitmap picture_;
  // Only under a made program's own artwork: the built-in one is black
  // behind every control.
  std::unique_ptr<Backdrop> backdrop_;
};

}  // namespace ui::win32
