// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/library_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;

// A small library: recordings in the top folder and below, with what a walk
// must leave out beside them.
class LibraryWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"Films", "Films/Old", ".thumbnails", "Show/2024-01-05.rec"}) {
      fs::create_directories(library_.Path() / folder);
    }
    for (const char* file :
         {"b.ts", "a.TS", "notes.txt", "a.edl", ".partial.ts", "a.cut.ts", "Films/x.mkv",
          "Films/Old/y.mpg", ".thumbnails/z.mp4", "Show/2024-01-05.rec/00001.ts",
          "Show/2024-01-05.rec/00002.ts", "Show/2024-01-05.rec/info"}) {
      library_.Write(file, "x");
    }
    fs::create_directory_symlink(library_.Path() / "Films", library_.Path() / "Loop");
    fs::create_symlink(library_.Path() / "b.ts", library_.Path() / "c.ts");
  }

  std::vector<std::string> Found(bool recursive) const {
    const Result<std::vector<std::string>> found =
        RecordingsOf({library_.Path().string()}, recursive);
    EXPECT_TRUE(found.value) << found.error;
    std::vector<std::string> relative;
    for (const std::string& path : found.value.value_or(std::vector<std::string>{})) {
      relative.push_back(fs::path(path).lexically_relative(library_.Path()).string());
    }
    return relative;
  }

  TemporaryDirectory library_;
};

TEST_F(LibraryWalkTest, TakesTheRecordingsOfTheFolderInNameOrder) {
  EXPECT_EQ(Found(false), (std::vector<std::string>{"a.TS", "b.ts", "c.ts"}));
}

TEST_F(LibraryWalkTest, RecursiveTakesSubfoldersButNoHiddenOnesAndNoLinkedFolders) {
  EXPECT_EQ(Found(true), (std::vector<std::string>{"a.TS", "b.ts", "c.ts", "Films/x.mkv",
                                                   "Films/Old/y.mpg", "Show/2024-01-05.rec"}));
}

TEST_F(LibraryWalkTest, AVdrFolderInPiecesIsOneRecordingAlsoWhenNamed) {
  const std::string folder = (library_.Path() / "Show" / "2024-01-05.rec").string();
  const Result<std::vector<std::string>> found = RecordingsOf({folder}, false);
  ASSERT_TRUE(found.value) << found.error;
  EXPECT_EQ(*found.value, (std::vector<std::string>{folder}));
}

TEST_F(LibraryWalkTest, FilesGivenByNameStayAsTheyAre) {
  const std::string named = (library_.Path() / "notes.txt").string();
  const Result<std::vector<std::string>> found = RecordingsOf({named, "-"}, true);
  ASSERT_TRUE(found.value) << found.error;
  EXPECT_EQ(*found.value, (std::vector<std::string>{named, "-"}));
}

TEST(LibraryWalkErrorTest, AFolderWithoutRecordingsIsAnError) {
  const TemporaryDirectory empty;
  empty.Write("notes.txt", "x");
  const Result<std::vector<std::string>> found = RecordingsOf({empty.Path().string()}, false);
  ASSERT_FALSE(found.value);
  EXPECT_EQ(found.error, empty.Path().string() + ": no recordings in the folder (" +
                             RecordingExtensionsInWords() +
                             "; --recursive looks in its subfolders too)");
}

TEST(LibraryWalkErrorTest, RecordingNamesGoByTheExtensionInAnyCase) {
  for (const char* name : {"a.ts", "a.M2TS", "a.Mkv", "a.b.mp4", "001.vdr", "a.wav"}) {
    EXPECT_TRUE(IsRecordingName(name)) << name;
  }
  for (const char* name : {"a.edl", "a.txt", "ts", "a.ts.part", "marks", "a."}) {
    EXPECT_FALSE(IsRecordingName(name)) << name;
  }
}

}  // namespace
}  // namespace tessaly::cut
