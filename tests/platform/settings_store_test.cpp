#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "tests/support/special_files.h"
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

TEST(SettingsStoreTest, RefusesNamesAndStringsNoReaderTakesBack) {
  test::TemporaryDirectory root;
  SettingsStore store(root.Path());
  const std::string longestName(kMaxValueNameLength, 'n');
  const std::string longestString(kMaxStringValueLength, '"');
  struct Case {
    std::string name;
    std::string text;
    bool nameStored;  // a dword under the name is kept
    bool textStored;  // the string under the name is kept
  };
  const Case cases[] = {
      {"", "x", false, false},  // the default value is "@"
      {longestName + "n", "x", false, false},
      {"Big", longestString + "x", true, false},
      {"@", "default", true, true},
      {longestName, "x", true, true},
      {"Huge", longestString, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(store.SetDword(kKey, c.name, 7), c.nameStored);
    EXPECT_EQ(store.ReadDword(kKey, c.name),
              c.nameStored ? std::optional<std::uint32_t>(7) : std::nullopt);
    EXPECT_EQ(store.SetString(kKey, c.name, c.text), c.textStored);
    EXPECT_EQ(store.ReadString(kKey, c.name),
              c.textStored ? std::optional<std::string>(c.text) : std::nullopt);
  }
  // Only the stored names are in the file.
  EXPECT_EQ(store.Values(kKey).size(), 4u);
}

TEST(SettingsStoreTest, AValuesFileThatIsNotARegularFileReadsAsEmpty) {
  for (const auto kind : {test::SpecialFile::kFifo, test::SpecialFile::kDirectory}) {
    SCOPED_TRACE(test::NameOf(kind));
    test::TemporaryDirectory root;
    std::filesystem::create_directories(root.Path() / "A");
    const auto values = root.Path() / "A" / "values";
    ASSERT_TRUE(test::MakeSpecialFile(kind, values));
    SettingsStore store(root.Path());
    std::optional<std::uint32_t> read = 1;
    std::size_t count = 1;
    EXPECT_TRUE(test::ReturnsWithin(std::chrono::seconds(10), values, [&] {
      read = store.ReadDword("A", "StartOffset");
      count = store.Values("A").size();
    }));
    EXPECT_EQ(read, std::nullopt);
    EXPECT_EQ(count, 0u);
  }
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
