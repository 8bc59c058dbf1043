// The button model tells its view of each change of what it shows, and of
// nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/control.h"

namespace {

class RecordingView : public ui::ControlView {
 public:
  // Keeps repeats and order, so a test can tell a missing notice from a superfluous one.
  void ModelChanged(ui::Aspect aspect) override { changes.push_back(aspect); }
  std::vector<ui::Aspect> changes;
};

}  // namespace

TEST(ButtonModel, PassesTheShieldToItsViewOnlyWhenItChanges) {
  ui::Button button;
  RecordingView view;
  button.AttachView(&view);
  EXPECT_FALSE(button.Shield());

  button.SetShield(true);
  // The repeated value must stay silent: four setter calls in this test lead to only three
  // notices.
  button.SetShield(true);
  EXPECT_TRUE(button.Shield());
  button.SetEnabled(false);
  button.SetShield(false);
  EXPECT_FALSE(button.Shield());
  EXPECT_EQ(view.changes,
            (std::vector<ui::Aspect>{ui::Aspect::Shield, ui::Aspect::Enabled, ui::Aspect::Shield}));
}

TEST(ButtonModel, ClicksWithItsShieldShown) {
  ui::Button button;
  int clicks = 0;
  // The handler only counts, so a click that the shield swallowed or doubled would show as 0 or 2.
  button.OnClick = [&] { ++clicks; };
  button.SetShield(true);
  button.Click();
  EXPECT_EQ(clicks, 1);
}
