/*
 * Checks what page 2 shows when it opens, depending on which copies of the game the registry and
 * Steam's and GOG's records lead to. The tests fill the in-memory registry and file system, press
 * Next once to reach the page, and read the form. One usable copy is opened at once, several are
 * offered in a list with the first one opened, and with none the page stays on the working folder.
 * Some go on to the later pages to see that the copy picked is the one configured.
 */
#include "base/texts.h"
#include "tests/wizard/wizard_test_fixture.h"

namespace {
const char* kKey = "Software\\Unreal Technology\\Installed Apps\\UnrealTournament";
}

TEST_F(WizardTest, InstalledGameIsPreselectedOnPageTwo) {
  InstallGame("D:\\Games\\UT");
  RegisterGame("D:\\Games\\UT");
  Next();
  auto& f = Form();
  EXPECT_EQ(f.GameDir, "D:\\Games\\UT");
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "D:\\Games\\UT");
  EXPECT_EQ(f.DriveComboBox1.Drive(), 'D');
  EXPECT_EQ(f.Label2.Caption(), "D:\\Games\\UT");
  EXPECT_EQ(sys.fileSystem.WorkingFolder(), "D:\\Games\\UT");
  // The fake registry counts the keys still open; zero means that the lookup closed each one it
  // opened.
  EXPECT_EQ(sys.registry.openKeys, 0);
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(WizardTest, WithoutAUsableEntryPageTwoOpensOnTheStartFolder) {
  // The order of the cases matters, because nothing clears the registry between them: "no key" has
  // to run before the key is made, and "no value" before the first Folder is written. From then on
  // each case overwrites the last one's value.
  struct Case {
    const char* name;
    bool writeKey;
    fakes::Value value;
    bool valuePresent;
  } cases[] = {
      {"no key", false, {}, false},
      {"no value", true, {}, false},
      {"empty value", true, {fakes::ValueType::String, ""}, true},
      {"deleted folder", true, {fakes::ValueType::String, "C:\\Gone\\UT"}, true},
      {"a file", true, {fakes::ValueType::String, "C:\\Start\\notes.txt"}, true},
  };
  sys.fileSystem.AddFolder("C:\\Start\\Sub");
  sys.fileSystem.AddFile("C:\\Start\\notes.txt");
  for (const Case& c : cases) {
    form.reset();
    sys.fileSystem.SetWorkingFolder("C:\\Start");
    // Writing some other value makes the key exist while Folder is still missing.
    if (c.writeKey)
      sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Other", {},
                       platform::RegistryView::Wow32);
    if (c.valuePresent)
      sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Folder", c.value,
                       platform::RegistryView::Wow32);
    Next();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Form().Step, 2);
    EXPECT_EQ(Form().GameDir, "");
    EXPECT_EQ(Form().DirectoryListBox1.Directory(), "C:\\Start");
    EXPECT_EQ(Form().Label2.Caption(), "C:\\Start");
    EXPECT_TRUE(sys.dialogs.shown.empty());
    EXPECT_EQ(sys.registry.openKeys, 0);
  }
}

// Where the game's installers may have written its key, and which one wins.
TEST_F(WizardTest, InstalledGameIsFoundInEachPlaceItsInstallersWrite) {
  using platform::RegistryView;
  using platform::RootKey;
  struct Entry {
    RootKey root;
    RegistryView view;
    fakes::Value value;
  };
  // Both of these folders get a real game below, so if the wrong entry wins, the test sees the
  // other folder and not just an empty result.
  const fakes::Value kGame{fakes::ValueType::String, "C:\\Games\\UT"};
  const fakes::Value kOther{fakes::ValueType::String, "D:\\Store\\UT"};
  const fakes::Value kGone{fakes::ValueType::String, "C:\\Gone"};
  // Passed over in the 64-bit view and under HKCU, as the cases show; in the 32-bit view the same
  // type is an error, which has its own test below.
  const fakes::Value kDword{fakes::ValueType::Dword, "1"};
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    const char* found;  // "" when page 2 opens on the start folder
  } cases[] = {
      {"32-bit view", {{RootKey::LocalMachine, RegistryView::Wow32, kGame}}, "C:\\Games\\UT"},
      {"64-bit view only", {{RootKey::LocalMachine, RegistryView::Wow64, kGame}}, "C:\\Games\\UT"},
      {"HKCU only", {{RootKey::CurrentUser, RegistryView::Native, kGame}}, "C:\\Games\\UT"},
      {"32-bit view before HKCU",
       {{RootKey::CurrentUser, RegistryView::Native, kOther},
        {RootKey::LocalMachine, RegistryView::Wow32, kGame}},
       "C:\\Games\\UT"},
      {"64-bit view before HKCU",
       {{RootKey::CurrentUser, RegistryView::Native, kGame},
        {RootKey::LocalMachine, RegistryView::Wow64, kOther}},
       "D:\\Store\\UT"},
      {"gone folder in the 32-bit view, HKCU next",
       {{RootKey::LocalMachine, RegistryView::Wow32, kGone},
        {RootKey::CurrentUser, RegistryView::Native, kOther}},
       "D:\\Store\\UT"},
      {"wrong type in the 64-bit view is passed over",
       {{RootKey::LocalMachine, RegistryView::Wow64, kDword},
        {RootKey::CurrentUser, RegistryView::Native, kGame}},
       "C:\\Games\\UT"},
      {"wrong type under HKCU is passed over",
       {{RootKey::CurrentUser, RegistryView::Native, kDword}},
       ""},
      {"gone everywhere",
       {{RootKey::LocalMachine, RegistryView::Wow64, kGone},
        {RootKey::CurrentUser, RegistryView::Native, kGone}},
       ""},
  };
  InstallGame("C:\\Games\\UT");
  InstallGame("D:\\Store\\UT");
  sys.fileSystem.AddFolder("C:\\Start");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new registry drops the last case's entries, but also the player's Programs folder, which
    // therefore has to be set again.
    sys.registry = fakes::MemoryRegistry();
    SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
    for (const Entry& e : c.entries) sys.registry.Set(e.root, kKey, "Folder", e.value, e.view);
    form.reset();
    sys.dialogs.shown.clear();
    sys.fileSystem.SetWorkingFolder("C:\\Start");
    Next();
    EXPECT_TRUE(sys.dialogs.shown.empty());
    // GameDir stays empty when nothing is found, while the list and the label fall back on the
    // working folder, so the two need different expected values.
    std::string expected = *c.found ? c.found : "C:\\Start";
    EXPECT_EQ(Form().GameDir, c.found);
    EXPECT_EQ(Form().DirectoryListBox1.Directory(), expected);
    EXPECT_EQ(Form().Label2.Caption(), expected);
    if (*c.found) {
      Next();  // accepted on page 3 without browsing
      EXPECT_EQ(Form().Step, 3);
      // The system folder is derived from the folder opened in advance, so the player can simply
      // press Next twice.
      EXPECT_EQ(Form().SystemDir, std::string(c.found) + "\\system");
    }
    EXPECT_EQ(sys.registry.openKeys, 0);
  }
}

TEST_F(WizardTest, WrongValueTypeIsAnInvalidDataTypeError) {
  for (fakes::ValueType type :
       {fakes::ValueType::Dword, fakes::ValueType::Binary, fakes::ValueType::MultiString}) {
    sys.dialogs.shown.clear();
    form.reset();
    // Each pass writes to the same value in the same view, so only the type under test is there.
    sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Folder", {type, "C:\\"},
                     platform::RegistryView::Wow32);
    Next();
    EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Invalid data type for 'Folder'"});
    EXPECT_EQ(sys.dialogs.shown[0].caption, "Ostvane Configuration");
    // The keys must be closed on the way out through the error as well.
    EXPECT_EQ(sys.registry.openKeys, 0);
  }
}

TEST_F(WizardTest, ExpandableFolderValueIsExpanded) {
  InstallGame("C:\\Program Files\\UT");
  sys.registry.SetEnvironment("ProgramFiles", "C:\\Program Files");
  // The variable is set only in the fake's environment: %ProgramFiles%\UT becomes C:\Program
  // Files\UT, which is where the game was put. Unexpanded, the text would name no folder and
  // GameDir would stay empty.
  sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Folder",
                   {fakes::ValueType::ExpandString, "%ProgramFiles%\\UT"},
                   platform::RegistryView::Wow32);
  Next();
  EXPECT_EQ(Form().GameDir, "C:\\Program Files\\UT");
}

// Several copies: page 2 opens on the first, one pick opens another, and the
// shortcuts start the copy picked.
TEST_F(WizardTest, SeveralCopiesAreOfferedAndThePickedOneIsConfigured) {
  GogGame("C:\\GOG Games\\UT");
  SteamGame();
  // The start folder holds no game, so the page can show the GOG copy only because the lookup
  // found it.
  sys.fileSystem.SetWorkingFolder("C:\\Setup");
  Next();
  auto& f = Form();
  EXPECT_TRUE(f.ComboBox1.Visible());
  EXPECT_EQ(f.ComboBox1.Items(), (std::vector<std::string>{
                                     "GOG: C:\\GOG Games\\UT",
                                     std::string("Steam: ") + kSteamCopy,
                                 }));
  EXPECT_EQ(f.ComboBox1.Selected(), 0);
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "C:\\GOG Games\\UT");

  sys.application.Dispatch([&] { f.ComboBox1.Choose(1); });
  EXPECT_EQ(f.DirectoryListBox1.Directory(), kSteamCopy);
  EXPECT_EQ(f.DriveComboBox1.Drive(), 'D');
  EXPECT_EQ(f.Label2.Caption(), kSteamCopy);
  // Browsed away, the same pick again takes the player back.
  OpenFolder("C:\\GOG Games");
  // The list already stands on entry 1. The pick must act even though the selection does not
  // change, or the player would be left in C:\GOG Games.
  sys.application.Dispatch([&] { f.ComboBox1.Choose(1); });
  EXPECT_EQ(f.DirectoryListBox1.Directory(), kSteamCopy);
  Next();
  ASSERT_EQ(f.Step, 3);
  // The choice belongs to page 2 and must not remain over the next one.
  EXPECT_FALSE(f.ComboBox1.Visible());
  Next();
  // The pick was only a step in browsing; the link's target proves that it went through the system
  // folder into what was configured, and that the first copy offered did not.
  EXPECT_EQ(sys.shell.links["C:\\Users\\player\\Desktop\\Ostvane.lnk"].target,
            std::string(kSteamCopy) + "\\system\\UnrealTournament.exe");
  // The streamed text is evaluated only when the check fails, that is, when there is a box, so
  // taking the first element is in range.
  EXPECT_TRUE(sys.dialogs.shown.empty()) << sys.BoxTexts()[0];
}

TEST_F(WizardTest, OneCopyOrNoneShowsNoChoice) {
  // "None" has to come first: the Steam game stays on the platform once it is added, and only the
  // form is made anew.
  for (bool one : {false, true}) {
    SCOPED_TRACE(one ? "one copy" : "none");
    form.reset();
    if (one) SteamGame();
    sys.fileSystem.AddFolder("C:\\Start");
    sys.fileSystem.SetWorkingFolder("C:\\Start");
    Next();
    EXPECT_EQ(Form().Step, 2);
    EXPECT_FALSE(Form().ComboBox1.Visible());
    EXPECT_EQ(Form().DirectoryListBox1.Directory(), one ? kSteamCopy : "C:\\Start");
  }
}

// The source's name is shown: the registry's is said in the player's language.
TEST_F(WizardTest, TheRegistrysCopyIsNamedInThePlayersLanguage) {
  InstallGame("C:\\Games\\UT");
  RegisterGame("C:\\Games\\UT");
  SteamGame();
  Next();
  // The item is the source's name, a colon and the folder. Only the registry's name comes from the
  // texts; Steam's is the same in each language. With at(), an empty list fails the test by an
  // exception instead of reading past its end.
  EXPECT_EQ(Form().ComboBox1.Items().at(0),
            std::string(base::Text(base::TextId::CopyFromRegistry)) + ": C:\\Games\\UT");
  EXPECT_EQ(Form().ComboBox1.Items().at(1), std::string("Steam: ") + kSteamCopy);
}
