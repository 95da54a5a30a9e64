// SPDX-License-Identifier: MIT
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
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

// The process's umask for the life of the object.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// In octal, as ls and chmod write them; "none" when it cannot be read.
std::string PermissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return "none";
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  return digits;
}

// A host loads whatever module InprocServer32 names, so no one but the
// store's owner may change an entry, and every user must be able to read it.
class SettingsStorePermissions : public ::testing::TestWithParam<mode_t> {};

TEST_P(SettingsStorePermissions, KeysAreCreatedReadableByAllAndWritableByTheOwnerOnly) {
  test::TemporaryDirectory parent;
  const auto root = parent.Path() / "store";
  {
    const ScopedUmask mask(GetParam());
    SettingsStore store(root);
    ASSERT_TRUE(store.SetString("CLSID\\{A}\\InprocServer32", "@", "/usr/lib/module.so"));
    ASSERT_TRUE(store.SetString("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Both"));
    ASSERT_TRUE(store.SetDword(kKey, "StartOffset", 1500));
    ASSERT_TRUE(store.CreateKey("CLSID\\{B}\\Empty"));
  }
  int directories = 0;
  int files = 0;
  EXPECT_EQ(PermissionsOf(root), "0755");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    SCOPED_TRACE(entry.path().string());
    if (entry.is_directory()) {
      ++directories;
      EXPECT_EQ(PermissionsOf(entry.path()), "0755");
    } else {
      ++files;
      EXPECT_EQ(PermissionsOf(entry.path()), "0644");
    }
  }
  EXPECT_EQ(directories, 10);  // five for kKey, five for the two CLSID keys
  EXPECT_EQ(files, 2);         // no temporary file is left behind
}

INSTANTIATE_TEST_SUITE_P(Umasks, SettingsStorePermissions,
                         ::testing::Values(mode_t{000}, mode_t{002}, mode_t{022}, mode_t{077}),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           return "Umask0" + std::to_string(info.param >> 6) +
                                  std::to_string((info.param >> 3) & 7) +
                                  std::to_string(info.param & 7);
                         });

// A key made before, by hand or an older build, keeps the mode it was given;
// a values file written anew gets the store's mode.
TEST(SettingsStoreTest, RewritingAValuesFileGivesItTheStoresMode) {
  test::TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "A");
  const auto values = root.Path() / "A" / "values";
  std::ofstream(values) << "Old=dword:00000001\n";
  std::filesystem::permissions(values, std::filesystem::perms::all);
  const ScopedUmask mask(000);
  SettingsStore store(root.Path());
  ASSERT_TRUE(store.SetDword("A", "New", 2));
  EXPECT_EQ(PermissionsOf(values), "0644");
  EXPECT_EQ(store.ReadDword("A", "Old"), 1u);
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
