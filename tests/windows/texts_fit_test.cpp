// Every text whole, on every page, at 96 and 144 dpi: each caption and memo
// line measured with the form's own font against the room its control gives.
#include <algorithm>
#include <sstream>

#include "app/wizard_window.h"
#include "platform/win32/unicode.h"
#include "tests/windows/high_dpi_fixture.h"
#include "wizard/layout.h"

namespace {

// The resolution the form was laid out at, from its frame: 508 pixels wide at 96 dpi.
int FormDpi(HWND form) {
  RECT frame;
  GetWindowRect(form, &frame);
  return MulDiv(frame.right - frame.left, 96, wizard::kFormLayout.width);
}

RECT ClientOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r;
}

// The control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

// What fails to show whole on the page in view; empty when all does. Each
// control in `shown` must be there and visible: a page that lost a control
// has not shown its text whole either.
std::string CutTexts(driver::WizardProcess& w, std::vector<std::string> shown) {
  std::ostringstream faults;
  HWND form = w.Form();
  int height =
      static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(form, app::kFontHeightProperty)));
  if (height <= 0) return "the form tells no font height";
  win32::UniqueFont font(CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif"));
  win32::ScopedWindowDC dc(nullptr);
  win32::ScopedSelect selected(dc.get(), font.get());
  wchar_t face[64] = L"";
  GetTextFaceW(dc.get(), 64, face);
  if (std::wstring(face) != L"MS Sans Serif") faults << "the prefix lacks MS Sans Serif; ";
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  auto width = [&](const std::string& text) {
    std::wstring wide = win32::Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  int dpi = FormDpi(form);
  auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };

  for (const auto& row : wizard::kControlLayout) {
    std::string name(row.name);
    HWND control = w.Control(name);
    bool expected = std::find(shown.begin(), shown.end(), name) != shown.end();
    if (expected) shown.erase(std::find(shown.begin(), shown.end(), name));
    if (!control || !IsWindowVisible(control)) {
      if (expected) faults << name << " is not shown; ";
      continue;
    }
    RECT place = PlaceOf(control), parent = ClientOf(GetParent(control));
    // The picture is laid out one pixel past the panel's edge; it holds no text.
    if (row.kind != wizard::ControlKind::Image &&
        (place.right > parent.right || place.bottom > parent.bottom || place.left < 0 ||
         place.top < 0))
      faults << name << " lies past its parent's edge; ";
    std::string text = w.Text(name);
    int room = place.right - place.left;
    switch (row.kind) {
      case wizard::ControlKind::Label:
        // A label that had to shorten its text shows "..." in it.
        if (!row.caption.empty() && text != row.caption)
          faults << name << " shows \"" << text << "\"; ";
        if (text.find("...") != std::string::npos) faults << name << " shortens its text; ";
        if (width(text) > room) faults << name << " cuts \"" << text << "\"; ";
        break;
      case wizard::ControlKind::CheckBox:
        if (width(text) + scale(13 + 3) > room) faults << name << " cuts \"" << text << "\"; ";
        break;
      case wizard::ControlKind::Button:
        if (width(text) + scale(6) > room) faults << name << " cuts \"" << text << "\"; ";
        break;
      case wizard::ControlKind::Memo: {
        std::vector<std::string> lines = SplitLines(text);
        LRESULT shown = SendMessageW(control, EM_GETLINECOUNT, 0, 0);
        if (shown != static_cast<LRESULT>(lines.size()))
          faults << name << " shows " << shown << " lines for " << lines.size() << "; ";
        RECT client = ClientOf(control);
        LRESULT margins = SendMessageW(control, EM_GETMARGINS, 0, 0);
        int textRoom = client.right - LOWORD(margins) - HIWORD(margins);
        for (const std::string& line : lines)
          if (width(line) > textRoom) faults << name << " wraps \"" << line << "\"; ";
        LRESULT last = SendMessageW(control, EM_LINEINDEX, lines.size() - 1, 0);
        int top = static_cast<short>(HIWORD(SendMessageW(control, EM_POSFROMCHAR, last, 0)));
        if (top < 0 || top + metrics.tmHeight > client.bottom)
          faults << name << " shows its last line below its bottom edge; ";
        if (GetWindowLongPtrW(control, GWL_STYLE) & WS_VSCROLL)
          faults << name << " needs a scroll bar; ";
        break;
      }
      default:
        break;
    }
  }
  for (const std::string& name : shown) faults << name << " is no row of the layout; ";
  return faults.str();
}

}  // namespace

template <typename Fixture>
class TextsFit : public Fixture {
 protected:
  void WalkAllPages(int expectedDpi) {
    this->PrepareEverything();
    auto& w = this->Start();
    EXPECT_EQ(FormDpi(w.Form()), expectedDpi);
    EXPECT_EQ(CutTexts(w, {"Memo1", "Label2", "bnNext", "Button1"}), "") << "page 1";
    this->NextTo("DirectoryListBox1");
    EXPECT_EQ(CutTexts(w, {"Label1", "Label2", "bnNext", "Button1"}), "") << "page 2";
    this->NextTo("CheckBox1");
    EXPECT_TRUE(w.WaitVisible("CheckBox3"));  // the page shows its boxes one by one
    EXPECT_EQ(CutTexts(w, {"CheckBox1", "CheckBox2", "CheckBox3", "bnNext", "Button1"}), "")
        << "page 3";
    this->NextTo("Memo1");
    EXPECT_EQ(CutTexts(w, {"Memo1", "bnNext", "Button1"}), "") << "page 4";
  }
};

using TextsFitAt96 = TextsFit<Journey>;
using TextsFitAt144 = TextsFit<AtDpi144<Journey>>;

TEST_F(TextsFitAt96, EveryTextShowsWholeOnEveryPage) { WalkAllPages(96); }
TEST_F(TextsFitAt144, EveryTextShowsWholeOnEveryPage) { WalkAllPages(144); }
