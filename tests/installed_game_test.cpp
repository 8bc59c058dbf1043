/*
 * Drives the wizard to its second page over a fake registry, file system and dialogs, and checks
 * which game folder it preselects. The registry entry and the folders are set up before Next,
 * because that step reads them. A missing or unusable entry leaves the start folder chosen without
 * a message, while a Folder value of the wrong type brings one error box. In both cases the
 * registry keys must be closed again.
 */
#include "tests/wizard_fixture.h"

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
  EXPECT_EQ(sys.registry.openKeys, 0);
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(WizardTest, WithoutAUsableEntryPageTwoOpensOnTheStartFolder) {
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
  // The registry keeps its content from one case to the next, so their order counts: the case
  // without a key comes first, and the key without Folder comes before the cases that write
  // Folder.
  for (const Case& c : cases) {
    form.reset();
    sys.fileSystem.SetWorkingFolder("C:\\Start");
    // Writing the unrelated value Other creates the key while Folder is still absent.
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

// Folder is written to the native view alone, so GameDir stays empty unless the lookup reads the
// wrong view.
TEST_F(WizardTest, InstalledGameIsReadFromThe32BitView) {
  InstallGame();
  sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Folder",
                   {fakes::ValueType::String, "C:\\Games\\UT"}, platform::RegistryView::Native);
  Next();
  EXPECT_EQ(Form().GameDir, "");
}

TEST_F(WizardTest, WrongValueTypeIsAnInvalidDataTypeError) {
  for (fakes::ValueType type :
       {fakes::ValueType::Dword, fakes::ValueType::Binary, fakes::ValueType::MultiString}) {
    // Cleared for each type, so that exactly one box must come from this pass.
    sys.dialogs.shown.clear();
    form.reset();
    sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Folder", {type, "C:\\"},
                     platform::RegistryView::Wow32);
    Next();
    EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Invalid data type for 'Folder'"});
    EXPECT_EQ(sys.dialogs.shown[0].caption, "Ostvane Configuration");
    EXPECT_EQ(sys.registry.openKeys, 0);
  }
}

TEST_F(WizardTest, ExpandableFolderValueIsExpanded) {
  InstallGame("C:\\Program Files\\UT");
  sys.registry.SetEnvironment("ProgramFiles", "C:\\Program Files");
  sys.registry.Set(platform::RootKey::LocalMachine, kKey, "Folder",
                   {fakes::ValueType::ExpandString, "%ProgramFiles%\\UT"},
                   platform::RegistryView::Wow32);
  Next();
  EXPECT_EQ(Form().GameDir, "C:\\Program Files\\UT");
}
