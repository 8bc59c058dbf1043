// The lean journeys the 32-bit release exe walks inside an i386 Wine: the
// things that differ between the 32- and the 64-bit build (callback calling
// conventions, pointer-sized window data, structure layouts, the registry
// view of a 32-bit process) all lie on these roads.
#include <objbase.h>

#include "platform/win32/handles.h"
#include "testing/driver/links.h"
#include "tests/windows/journey_fixture.h"

namespace {

WORD MachineOf(const std::string& exe) {
  std::string bytes = driver::ReadTextFile(exe);
  if (bytes.size() < 0x40) return 0;
  auto at = [&](std::size_t offset) {
    return offset + 4 <= bytes.size() ? *reinterpret_cast<const DWORD*>(bytes.data() + offset) : 0;
  };
  std::size_t pe = at(0x3c);
  if (pe + 6 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
  return *reinterpret_cast<const WORD*>(bytes.data() + pe + 4);
}

}  // namespace

class Product : public Journey {};

TEST_F(Product, TheWizardUnderTestIsThe32BitExe) {
  EXPECT_EQ(MachineOf(driver::WizardExe()), IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(sizeof(void*), 4u) << "the driver reads the registry as a 32-bit process";
}

TEST_F(Product, FromTheGamesRegistryEntryToThePackageOpened) {
  platform::win32::ComApartment com;
  std::string root = PrepareEverything();  // the game's key written by this 32-bit process
  auto& w = Start();
  NextTo("DirectoryListBox1");
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; })) << w.Text("Label2");
  NextTo("CheckBox1");
  EXPECT_TRUE(w.WaitVisible("CheckBox3"));  // the page shows its boxes one by one
  NextTo("Memo1");
  EXPECT_TRUE(driver::WaitUntil([&] { return !w.Enabled("Button1"); }, 5000));
  driver::SaveScreenshot(w.Form(), "page4-32bit");
  w.Next();
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_EQ(w.ExitCode(), 0u);

  ASSERT_TRUE(driver::WaitForStarts(handler, 1));
  auto starts = driver::Starts(handler);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].arguments, "\"" + program / "OstvaneDemo.umod" + "\"");

  std::string exe = root + "\\system\\UnrealTournament.exe";
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", ""), "UT Savegame File");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\DefaultIcon", ""),
            root + "\\Help\\Unreal.ico");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""),
            "\"" + exe + "\" \"%1\"");

  driver::LinkFields expected{exe, root + "\\system\\", "INI=Kallomere.ini"};
  for (const std::string& link : {DesktopLink(), MenuLink()}) {
    SCOPED_TRACE(link);
    driver::LinkFields fields = driver::ReadLink(link);
    EXPECT_EQ(fields.path, expected.path);
    EXPECT_EQ(fields.workingDirectory, expected.workingDirectory);
    EXPECT_EQ(fields.arguments, expected.arguments);
  }
  driver::KeepForLnkinfo(DesktopLink(), "desktop-32bit", expected);
  driver::KeepForLnkinfo(MenuLink(), "startmenu-32bit", expected);
}

TEST_F(Product, AFolderWithoutTheGameIsRefused) {
  InstallGame();
  auto& w = Start(games.path());
  NextTo("DirectoryListBox1");
  w.Next();
  ExpectBox("Wrong directory", "Error", {"OK"}, IDOK);
  EXPECT_TRUE(w.Visible("DirectoryListBox1"));
  EXPECT_TRUE(NothingWritten());
}

TEST_F(Product, QuitAsksBeforeLeaving) {
  PrepareEverything();
  auto& w = Start();
  NextTo("DirectoryListBox1");
  w.Click("Button1");
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDNO);
  EXPECT_FALSE(w.WaitForExit(1000));
  EXPECT_TRUE(w.Visible("DirectoryListBox1"));
  w.Click("Button1");
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDYES);
  EXPECT_TRUE(w.WaitForExit());
  EXPECT_TRUE(NothingWritten());
  EXPECT_TRUE(driver::Starts(handler).empty());
}

// An exception thrown deep in the registry wrapper, unwound through the
// handler to the application's default error box: the 32-bit unwinder at work.
TEST_F(Product, APlatformErrorIsShownAndTheWizardGoesOn) {
  auto& w = ToAPlatformErrorOnPageThree();
  EXPECT_TRUE(w.Visible("CheckBox1"));
  EXPECT_TRUE(w.Enabled("Button1"));
  w.Click("Button1");
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDYES);
  EXPECT_TRUE(w.WaitForExit());
}

TEST_F(Product, ADllPlantedBesideTheProgramNeverLoads) { WalkPastPlantedDlls(); }
