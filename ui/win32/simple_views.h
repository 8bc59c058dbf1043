#pragma once
// Views of the plain controls: label, button, check box, memo, panel, picture.
#include <string>

#include "platform/win32/handles.h"
#include "ui/win32/packed_bitmap.h"
#include "ui/win32/view.h"

namespace win32 {

// A caption on black that grows with its text, as an auto-sized label does.
class LabelView : public View {
 public:
  LabelView(platform::Label& model, platform::Application& app, const ViewArgs& args);
  void ModelChanged(platform::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  HBRUSH OnCtlColor(HDC dc) override { return WhiteOnBlack(dc); }
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  ~LabelView() override;

 private:
  void FitText();
  // The font for the caption: the form's, or one that has all its letters.
  HFONT TextFont(HDC dc);
  int minimumWidth_;
  std::wstring drawnFace_;
  UniqueGlobalAtom drawnFaceAtom_;
};

class ButtonView : public View {
 public:
  ButtonView(platform::Button& model, platform::Application& app, const ViewArgs& args,
             bool isDefault);
  void OnCommand(WORD code) override;

 private:
  platform::Button& button_;
};

class CheckBoxView : public View {
 public:
  CheckBoxView(platform::CheckBox& model, platform::Application& app, const ViewArgs& args);
  void ModelChanged(platform::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  void OnCommand(WORD code) override;
  HBRUSH OnCtlColor(HDC dc) override { return WhiteOnBlack(dc); }

 private:
  // Wider than laid out where a wider face needs it, never past the parent's edge.
  void FitText(int dpi);
  platform::CheckBox& box_;
  int layoutWidth_;
};

class ProgressView : public View {
 public:
  ProgressView(platform::ProgressBar& model, platform::Application& app, const ViewArgs& args);
  void ModelChanged(platform::Aspect aspect) override;

 private:
  platform::ProgressBar& bar_;
};

class MemoView : public View {
 public:
  MemoView(platform::Memo& model, platform::Application& app, const ViewArgs& args);
  void ModelChanged(platform::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  HBRUSH OnCtlColor(HDC dc) override;

 private:
  void SetText();
  void ShowScrollBarIfNeeded();
  platform::Memo& memo_;
};

// The page area: a raised panel whose children are the page's controls.
class PanelView : public View {
 public:
  PanelView(platform::Panel& model, platform::Application& app, const ViewArgs& args);
};

// The background picture: unscaled at 96 dpi, smoothly scaled to its
// window's size above.
class ImageView : public View {
 public:
  ImageView(platform::Image& model, platform::Application& app, const ViewArgs& args,
            int bitmapResource);
  void Paint(HDC dc);

 private:
  PackedBitmap picture_;
};

}  // namespace win32
