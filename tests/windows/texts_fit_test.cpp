// Every text whole, on every page, at 96 and 144 dpi, with the designed face
// and where it is missing: each caption and memo line measured with the
// form's own font against the room its control gives; and a folder's name in
// any script drawn in a face that has its letters.
#include <algorithm>
#include <sstream>

#include "app/form_font.h"
#include "app/wizard_window.h"
#include "base/texts.h"
#include "platform/win32/unicode.h"
#include "tests/windows/high_dpi_fixture.h"
#include "ui/win32/glyph_fallback.h"
#include "wizard/layout.h"

namespace {

// A face named by a global atom in a window's property.
std::wstring FaceIn(HWND window, const wchar_t* property) {
  auto atom = static_cast<ATOM>(reinterpret_cast<INT_PTR>(GetPropW(window, property)));
  wchar_t face[LF_FACESIZE] = L"";
  if (atom) GlobalGetAtomNameW(atom, face, LF_FACESIZE);
  return face;
}

platform::win32::UniqueFont FontOf(const std::wstring& face, int height) {
  return platform::win32::UniqueFont(CreateFontW(
      -height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str()));
}

int FontHeight(HWND form) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(form, app::kFontHeightProperty)));
}

// The letters of `text` the face lacks, as "U+XXXX " each.
std::string MissingLetters(const std::wstring& face, int height, const std::string& text) {
  platform::win32::UniqueFont font = FontOf(face, height);
  platform::win32::ScopedWindowDC dc(nullptr);
  platform::win32::ScopedSelect selected(dc.get(), font.get());
  std::wstring wide = platform::win32::Widen(text);
  std::vector<WORD> glyphs(wide.size());
  GetGlyphIndicesW(dc.get(), wide.c_str(), static_cast<int>(wide.size()), glyphs.data(),
                   GGI_MARK_NONEXISTING_GLYPHS);
  std::ostringstream missing;
  for (std::size_t i = 0; i < wide.size(); ++i)
    if (glyphs[i] == 0xFFFF) missing << "U+" << std::hex << static_cast<int>(wide[i]) << " ";
  return missing.str();
}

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
// With the designed face, the memo's lines stay whole too; with a fallback
// they may wrap, and the memo then scrolls.
enum class Face { Designed, Fallback };

std::string CutTexts(driver::WizardProcess& w, std::vector<std::string> shown,
                     Face fontKind = Face::Designed,
                     base::Language language = base::Language::English) {
  const bool latin = base::Info(language).latinLetters;
  std::ostringstream faults;
  HWND form = w.Form();
  int height = FontHeight(form);
  std::wstring formFace = FaceIn(form, app::kFontFaceProperty);
  if (height <= 0 || formFace.empty()) return "the form tells no font";
  platform::win32::UniqueFont font = FontOf(formFace, height);
  platform::win32::ScopedWindowDC dc(nullptr);
  platform::win32::ScopedSelect selected(dc.get(), font.get());
  wchar_t face[LF_FACESIZE] = L"";
  GetTextFaceW(dc.get(), LF_FACESIZE, face);
  if (face != formFace) faults << "the form's face is not at hand here; ";
  // The designed face has Latin letters only.
  if (fontKind == Face::Designed && latin && formFace != L"MS Sans Serif")
    faults << "the form draws in " << platform::win32::Narrow(formFace) << ", not MS Sans Serif; ";
  if (!latin && formFace == L"MS Sans Serif") faults << "the form draws in MS Sans Serif; ";
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  auto width = [&](const std::string& text) {
    std::wstring wide = platform::win32::Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  int dpi = FormDpi(form);
  auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };
  if (height < scale(app::kReadableFontHeight))
    faults << "the font is " << height << " px high, below the readable "
           << scale(app::kReadableFontHeight) << "; ";
  std::vector<std::pair<std::string, RECT>> placed;  // on the screen, for overlaps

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
    if (row.kind != wizard::ControlKind::Image && row.kind != wizard::ControlKind::Panel) {
      RECT onScreen;
      GetWindowRect(control, &onScreen);
      for (const auto& [other, r] : placed) {
        RECT common;
        if (IntersectRect(&common, &onScreen, &r)) faults << name << " overlaps " << other << "; ";
      }
      placed.emplace_back(name, onScreen);
    }
    std::string text = w.Text(name);
    int room = place.right - place.left;
    // (a folder's name may be drawn in a face of its own)
    if (row.caption != base::TextId::None) {
      std::string missing = MissingLetters(formFace, height, text);
      if (!missing.empty()) faults << name << " lacks the letters " << missing << "; ";
    }
    std::string caption(base::Text(row.caption, language));
    switch (row.kind) {
      case wizard::ControlKind::Label:
        // A wider stand-in face may shorten a long path, as any face does a longer one.
        if (caption.empty() && (fontKind == Face::Fallback || !latin)) break;
        // A label that had to shorten its text shows "..." in it.
        if (!caption.empty() && text != caption) faults << name << " shows \"" << text << "\"; ";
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
        RECT client = ClientOf(control);
        LRESULT margins = SendMessageW(control, EM_GETMARGINS, 0, 0);
        int textRoom = client.right - LOWORD(margins) - HIWORD(margins);
        bool scrolls = GetWindowLongPtrW(control, GWL_STYLE) & WS_VSCROLL;
        if (fontKind == Face::Fallback || language != base::Language::English) {
          // Wrapped is whole as long as the bar reaches what lies below.
          LRESULT rows = SendMessageW(control, EM_GETLINECOUNT, 0, 0);
          if (rows * metrics.tmHeight > client.bottom && !scrolls)
            faults << name << " hides lines below its edge without a scroll bar; ";
          // A translation wraps in its box, and with the designed size
          // shows whole, as the English does.
          if (fontKind == Face::Designed && (rows * metrics.tmHeight > client.bottom || scrolls))
            faults << name << " needs a scroll bar for " << rows << " rows; ";
          // Its text is the language's, whole.
          std::string memoText;
          for (const std::string& line : lines) memoText += line + "\n";
          std::string intro(base::Text(base::TextId::Intro, language));
          std::string closing(base::Text(base::TextId::Closing, language));
          if (memoText.find(closing) == std::string::npos && memoText != intro + "\n" &&
              memoText.find("OstvaneDemo.umod") == std::string::npos)
            faults << name << " shows \"" << memoText << "\"; ";
          break;
        }
        if (shown != static_cast<LRESULT>(lines.size()))
          faults << name << " shows " << shown << " lines for " << lines.size() << "; ";
        for (const std::string& line : lines)
          if (width(line) > textRoom) faults << name << " wraps \"" << line << "\"; ";
        LRESULT last = SendMessageW(control, EM_LINEINDEX, lines.size() - 1, 0);
        int top = static_cast<short>(HIWORD(SendMessageW(control, EM_POSFROMCHAR, last, 0)));
        if (top < 0 || top + metrics.tmHeight > client.bottom)
          faults << name << " shows its last line below its bottom edge; ";
        if (scrolls) faults << name << " needs a scroll bar; ";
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

// The system's fonts moved aside for the test, as in a Wine prefix made
// without them: the designed face and the system's own face are missing, and
// whatever the system finds elsewhere stands in.
template <typename Base>
class WithoutTheSystemFonts : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    fonts_ = platform::win32::Narrow(windows) + "\\Fonts";
    WIN32_FIND_DATAW found;
    platform::win32::UniqueFind find(
        FindFirstFileW(platform::win32::Widen(fonts_ + "\\*").c_str(), &found));
    if (!find) return;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string name = platform::win32::Narrow(found.cFileName);
      if (!MoveFileW(platform::win32::Widen(fonts_ + "\\" + name).c_str(),
                     platform::win32::Widen(aside_ / name).c_str()))
        GTEST_SKIP() << "platform limit: the system's fonts are in use and cannot be moved aside "
                        "(only Wine lets them go)";
      moved_.push_back(name);
    } while (FindNextFileW(find.get(), &found));
  }
  void TearDown() override {
    Base::TearDown();
    for (const std::string& name : moved_)
      MoveFileW(platform::win32::Widen(aside_ / name).c_str(),
                platform::win32::Widen(fonts_ + "\\" + name).c_str());
  }

 private:
  std::string fonts_;
  driver::TempFolder aside_{"fonts-aside"};
  std::vector<std::string> moved_;
};

template <typename Fixture>
class TextsFit : public Fixture, public ::testing::WithParamInterface<base::Language> {
 protected:
  void WalkAllPages(int expectedDpi, Face face = Face::Designed,
                    base::Language language = base::Language::English) {
    this->PrepareEverything();
    std::string code(base::Info(language).code);
    auto& w = this->Start("", language == base::Language::English ? "" : "/lang=" + code);
    std::string prefix = (language == base::Language::English ? "" : code + "-") +
                         std::string(face == Face::Designed ? "designed-" : "fallback-") +
                         std::to_string(expectedDpi) + "-page";
    auto picture = [&](int page) {
      driver::SaveScreenshot(w.Form(), prefix + std::to_string(page));
    };
    EXPECT_EQ(FormDpi(w.Form()), expectedDpi);
    EXPECT_EQ(w.Text("bnNext"), base::Text(base::TextId::NextButton, language));
    EXPECT_EQ(driver::WindowText(w.Form()), base::Text(base::TextId::FormCaption, language));
    EXPECT_EQ(driver::WindowText(w.Owner()), base::Text(base::TextId::AppTitle, language));
    EXPECT_EQ(CutTexts(w, {"Memo1", "Label2", "bnNext", "Button1"}, face, language), "")
        << "page 1";
    picture(1);
    this->NextTo("DirectoryListBox1");
    EXPECT_EQ(CutTexts(w, {"Label1", "Label2", "bnNext", "Button1"}, face, language), "")
        << "page 2";
    picture(2);
    this->NextTo("CheckBox1");
    EXPECT_TRUE(w.WaitVisible("CheckBox3"));  // the page shows its boxes one by one
    EXPECT_EQ(
        CutTexts(w, {"CheckBox1", "CheckBox2", "CheckBox3", "bnNext", "Button1"}, face, language),
        "")
        << "page 3";
    picture(3);
    this->NextTo("Memo1");
    EXPECT_EQ(CutTexts(w, {"Memo1", "bnNext", "Button1"}, face, language), "") << "page 4";
    picture(4);
  }

  // Page 2 on a game whose folders are named in Cyrillic and in CJK letters.
  void ShowFolderNamesInOtherScripts(const char* screenshot) {
    std::string root = this->games / "\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b";  // Игры
    CreateDirectoryW(platform::win32::Widen(root).c_str(), nullptr);
    root += "\\\xe6\xb8\xb8\xe6\x88\x8f";  // 游戏
    this->game = driver::InstallStandInGame(root, true, false);
    driver::RegisterGame(root);
    auto& w = this->Start();
    this->NextTo("DirectoryListBox1");
    EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; })) << w.Text("Label2");
    std::string shown = w.Text("Label2");
    std::wstring face = FaceIn(w.Control("Label2"), ui::win32::kDrawnFaceProperty);
    ASSERT_FALSE(face.empty()) << "the label tells no face";
    EXPECT_EQ(MissingLetters(face, FontHeight(w.Form()), shown), "")
        << platform::win32::Narrow(face);
    driver::SaveScreenshot(w.Form(), screenshot);
  }
};

using TextsFitAt96 = TextsFit<Journey>;
using TextsFitAt144 = TextsFit<AtDpi144<Journey>>;
using TextsFitWithoutFontsAt96 = TextsFit<WithoutTheSystemFonts<Journey>>;
using TextsFitWithoutFontsAt144 = TextsFit<WithoutTheSystemFonts<AtDpi144<Journey>>>;

// Every language at both resolutions, with the designed face and without it.
TEST_P(TextsFitAt96, EveryTextShowsWholeOnEveryPage) {
  WalkAllPages(96, Face::Designed, GetParam());
}
TEST_P(TextsFitAt144, EveryTextShowsWholeOnEveryPage) {
  WalkAllPages(144, Face::Designed, GetParam());
}
TEST_P(TextsFitWithoutFontsAt96, EveryTextShowsWholeAtAReadableSize) {
  WalkAllPages(96, Face::Fallback, GetParam());
}
TEST_P(TextsFitWithoutFontsAt144, EveryTextShowsWholeAtAReadableSize) {
  WalkAllPages(144, Face::Fallback, GetParam());
}

const auto kLanguages = ::testing::Values(
    base::Language::English, base::Language::German, base::Language::French,
    base::Language::Italian, base::Language::Spanish, base::Language::Portuguese,
    base::Language::Russian, base::Language::Dutch, base::Language::Catalan, base::Language::Greek);
std::string LanguageName(const ::testing::TestParamInfo<base::Language>& info) {
  return std::string(base::Info(info.param).code);
}
INSTANTIATE_TEST_SUITE_P(In, TextsFitAt96, kLanguages, LanguageName);
INSTANTIATE_TEST_SUITE_P(In, TextsFitAt144, kLanguages, LanguageName);
INSTANTIATE_TEST_SUITE_P(In, TextsFitWithoutFontsAt96, kLanguages, LanguageName);
INSTANTIATE_TEST_SUITE_P(In, TextsFitWithoutFontsAt144, kLanguages, LanguageName);
class FolderNamesAt96 : public TextsFit<Journey> {};
class FolderNamesWithoutFontsAt96 : public TextsFit<WithoutTheSystemFonts<Journey>> {};
TEST_F(FolderNamesAt96, AFolderNamedInOtherScriptsShowsEveryLetter) {
  ShowFolderNamesInOtherScripts("page2-other-scripts");
}
TEST_F(FolderNamesWithoutFontsAt96, AFolderNamedInOtherScriptsShowsEveryLetter) {
  ShowFolderNamesInOtherScripts("page2-other-scripts-without-fonts");
}
