#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temporary_directory.h"

namespace tessaly::platform {
namespace {

constexpr char kKey[] = "SOFTWARE\\Halvorn\\Common\\Pentrio\\recorder";

TEST(SettingsStoreTest, ReadsWhatItWroteInTheDocumentedLayout) {
  test::TemporaryDirectory root;
  SettingsStore store(root.Path());
  ASSERT_TRUE(store.SetDword(kKey, "StartOffset", 5000));
  ASSERT_TRUE(store.SetString(kKey, "@", "a \"quoted\" \\ name"));
  ASSERT_TRUE(store.SetDword(kKey, "StartOffset", 0x1234));  // replaces, not appends

  EXPECT_EQ(store.ReadDword(kKey, "StartOffset"), 0x1234u);
  EXPECT_EQ(store.ReadString(kKey, "@"), "a \"quoted\" \\ name");
  EXPECT_EQ(store.ReadString(kKey, "StartOffset"), std::nullopt);  // wrong type
  EXPECT_EQ(store.ReadDword(kKey, "@"), std::nullopt);
  EXPECT_EQ(store.ReadDword(kKey, "Missing"), std::nullopt);

  std::ifstream file(root.Path() / "SOFTWARE/Halvorn/Common/Pentrio/recorder/values");
  std::string first;
  std::getline(file, first);
  EXPECT_EQ(first, "StartOffset=dword:00001234");
}

TEST(SettingsStoreTest, ReadsHandWrittenFilesAndSkipsBrokenLines) {
  test::TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "A" / "B");
  std::ofstream(root.Path() / "A/B/values") << "Good=dword:0000000a\r\n"
                                               "NoEquals\n"
                                               "=dword:00000001\n"
                                               "BadHex=dword:xyz\n"
                                               "Unterminated=\"abc\n"
                                               "Text=\"ok\"";
  SettingsStore store(root.Path());
  EXPECT_EQ(store.ReadDword("A\\B", "Good"), 10u);
  EXPECT_EQ(store.ReadDword("A\\B", "BadHex"), std::nullopt);
  EXPECT_EQ(store.ReadString("A\\B", "Unterminated"), std::nullopt);
  EXPECT_EQ(store.ReadString("A\\B", "Text"), "ok");
  EXPECT_EQ(store.Values("A\\B").size(), 2u);
}

TEST(SettingsStoreTest, KeysNestListAndDeleteWithTheirSubkeys) {
  test::TemporaryDirectory root;
  SettingsStore store(root.Path());
  ASSERT_TRUE(store.CreateKey("CLSID\\{B}\\InprocServer32"));
  ASSERT_TRUE(store.CreateKey("CLSID\\{A}"));
  EXPECT_EQ(store.SubKeys("CLSID"), (std::vector<std::string>{"{A}", "{B}"}));
  EXPECT_TRUE(store.KeyExists("CLSID\\{B}\\InprocServer32"));

  ASSERT_TRUE(store.DeleteKey("CLSID\\{B}"));
  EXPECT_FALSE(store.KeyExists("CLSID\\{B}\\InprocServer32"));
  EXPECT_TRUE(store.KeyExists("CLSID\\{A}"));
  EXPECT_TRUE(store.DeleteKey("CLSID\\{Missing}"));
}

TEST(SettingsStoreTest, RefusesKeyPathsThatWouldLeaveTheRoot) {
  test::TemporaryDirectory root;
  SettingsStore store(root.Path() / "store");
  for (const char* key : {"..\\outside", "A\\..\\..\\outside", "A\\\\B", "A/../../x", ".", ""}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store.SetDword(key, "V", 1));
  }
  EXPECT_FALSE(store.DeleteKey(""));
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "outside"));
  EXPECT_FALSE(store.SetString("A", "Name", "two\nlines"));
  EXPECT_FALSE(store.SetDword("A", "Na=me", 1));
}

TEST(SettingsStoreTest, TheEnvironmentRedirectsTheDefaultRoot) {
  ::setenv("TESSALY_SETTINGS_ROOT", "/tmp/somewhere-else", 1);
  EXPECT_EQ(SettingsStore::DefaultRoot(), std::filesystem::path("/tmp/somewhere-else"));
  ::setenv("TESSALY_SETTINGS_ROOT", "", 1);
  EXPECT_NE(SettingsStore::DefaultRoot(), std::filesystem::path(""));
  ::unsetenv("TESSALY_SETTINGS_ROOT");
}

}  // namespace
}  // namespace tessaly::platform
