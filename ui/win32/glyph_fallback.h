#pragma once
// Text in letters the form's face lacks (a folder named in Cyrillic, Greek
// or CJK where no font linking fills them in) drawn in a face that has them.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace ui::win32 {

class GlyphFallback {
 public:
  // The font to draw `text` in, at `given`'s height: `given` itself when it has
  // every letter; else the first face that has them all, the system's
  // message face first, then the fonts installed; else the one that has the
  // most. The font stays owned here; `dc` is only measured with.
  // Requires: `given` a font made by CreateFont; `dc` any device context.
  HFONT FontFor(HDC dc, HFONT given, const std::wstring& text);

 private:
  struct Candidate {
    std::wstring face;
    LONG height = 0;
    platform::win32::UniqueFont font;
  };
  HFONT FontOf(Candidate& candidate, const LOGFONTW& like);
  // The faces to try, read from the system once, at the first text that needs one.
  const std::vector<std::wstring>& Faces(HDC dc);

  std::vector<std::wstring> faces_;
  bool facesRead_ = false;
  std::vector<Candidate> fonts_;
  // The last answers: a list draws the same names again at every scroll.
  // Forgotten when the form's font changes.
  struct Answer {
    std::wstring text;
    LONG height;
    HFONT font;
  };
  std::vector<Answer> answers_;
  HFONT answersBase_ = nullptr;
};

// A label's property: a global atom naming the face its text is drawn in,
// for whoever checks from outside that every letter shows.
inline constexpr const wchar_t* kDrawnFaceProperty = L"OstvaneDrawnFace";

// The one the views share: its fonts outlive every view.
GlyphFallback& SharedGlyphFallback();

// The font the system uses for the text of its own boxes; false when the
// system does not say.
bool MessageFont(LOGFONTW& font);

// The face a font draws with on `dc`, as the system chose it.
std::wstring FaceOf(HDC dc, HFONT font);

}  // namespace ui::win32
