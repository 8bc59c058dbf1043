// The wizard's message boxes answer Enter, Esc and their close command as a
// player expects; driven by real key presses from a second thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/unicode.h"
#include "testing/driver/wizard_process.h"
#include "ui/win32/message_box.h"

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

enum class Action { Enter, Escape, CloseCommand, ClickNo, KeyY };

struct Seen {
  std::string caption, text;
  std::vector<std::string> buttons;
  bool centred = false;
};

BoxAnswer ShowAndAct(BoxKind kind, BoxButtons buttons, Action action, Seen& seen,
                     bool defaultNo = false) {
  ui::win32::Win32Dialogs dialogs;
  std::thread actor([&] {
    HWND box = nullptr;
    driver::WaitUntil([&] {
      auto boxes = driver::TopLevelWindows(GetCurrentProcessId(), L"#32770");
      box = boxes.empty() ? nullptr : boxes.front();
      return box != nullptr;
    });
    if (!box) return;
    driver::WaitUntil([&] { return GetDlgItem(box, ui::win32::kBoxTextId) != nullptr; });
    seen.caption = driver::WindowText(box);
    seen.text = driver::WindowText(GetDlgItem(box, ui::win32::kBoxTextId));
    for (int id : {IDOK, IDYES, IDNO})
      if (HWND b = GetDlgItem(box, id)) seen.buttons.push_back(driver::WindowText(b));
    RECT r;
    GetWindowRect(box, &r);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    seen.centred = std::abs((r.left + r.right) - (work.left + work.right)) <= 2 &&
                   std::abs((r.top + r.bottom) - (work.top + work.bottom)) <= 2;
    switch (action) {
      case Action::Enter:
        driver::DismissBoxWithKey(box, VK_RETURN);
        break;
      case Action::Escape:
        driver::DismissBoxWithKey(box, VK_ESCAPE);
        break;
      case Action::KeyY:
        driver::DismissBoxWithKey(box, 'Y');
        break;
      case Action::CloseCommand:
        PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Action::ClickNo:
        PostMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
        break;
    }
  });
  BoxAnswer answer =
      platform::ShowMessage(dialogs, "Configuration not finished. Do you still want to exit ? ",
                            kind, buttons, defaultNo);
  actor.join();
  return answer;
}

}  // namespace

TEST(MessageBoxes, AnswerKeysAndCloseCommandAsExpected) {
  struct Case {
    const char* name;
    BoxButtons buttons;
    Action action;
    BoxAnswer answer;
    bool defaultNo = false;
  } cases[] = {
      {"Yes/No, Enter", BoxButtons::YesNo, Action::Enter, BoxAnswer::Yes},
      {"Yes/No, Esc", BoxButtons::YesNo, Action::Escape, BoxAnswer::No},
      {"Yes/No, close", BoxButtons::YesNo, Action::CloseCommand, BoxAnswer::Closed},
      {"Yes/No, No", BoxButtons::YesNo, Action::ClickNo, BoxAnswer::No},
      {"Yes/No, Y key", BoxButtons::YesNo, Action::KeyY, BoxAnswer::Yes},
      {"OK, Enter", BoxButtons::Ok, Action::Enter, BoxAnswer::Ok},
      {"OK, Esc", BoxButtons::Ok, Action::Escape, BoxAnswer::Ok},
      {"OK, close", BoxButtons::Ok, Action::CloseCommand, BoxAnswer::Ok},
      {"Yes/No whose safe answer is No, Enter", BoxButtons::YesNo, Action::Enter, BoxAnswer::No,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    BoxKind kind = c.buttons == BoxButtons::YesNo ? BoxKind::Confirm : BoxKind::Error;
    EXPECT_EQ(ShowAndAct(kind, c.buttons, c.action, seen, c.defaultNo), c.answer);
    EXPECT_EQ(seen.caption, kind == BoxKind::Confirm ? "Confirm" : "Error");
    EXPECT_EQ(seen.text, "Configuration not finished. Do you still want to exit ? ");
    EXPECT_EQ(seen.buttons, c.buttons == BoxButtons::YesNo
                                ? (std::vector<std::string>{"&Yes", "&No"})
                                : std::vector<std::string>{"OK"});
    EXPECT_TRUE(seen.centred);
  }
}
