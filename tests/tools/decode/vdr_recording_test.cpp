// SPDX-License-Identifier: MIT
// A VDR recording folder as VDR keeps it: which names are one, its pieces in
// order, the info file's frame rate and the index's frames.
#include "tools/decode/vdr_recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temporary_directory.h"

namespace tessaly::cut {
namespace {

TEST(VdrRecordingTest, InfoFrameRateAsVdrWritesIt) {
  struct Case {
    const char* info;
    std::optional<FrameRate> rate;
  };
  // VDR writes "F %.10g", with the picture's size, scan and aspect after
  // it when it knows them.
  for (const Case& c :
       {Case{"C S19.2E-1-1011-11100\nF 25\nP 50\n", FrameRate{25, 1, true}},
        Case{"F 50 1920 1080 p 16:9\n", FrameRate{50, 1, true}},
        Case{"F 29.97002997 720 480 i 4:3\n", FrameRate{30000, 1001, true}},
        Case{"F 23.976\n", FrameRate{24000, 1001, true}},
        Case{"F 12.5\n", FrameRate{12500, 1000, true}}, Case{"F 0\n", std::nullopt},
        Case{"F junk\n", std::nullopt}, Case{"T A title with F 25 in it\n", std::nullopt},
        Case{"", std::nullopt}}) {
    EXPECT_EQ(VdrInfoFrameRate(c.info), c.rate) << c.info;
  }
}

TEST(VdrRecordingTest, FolderOrAnyPieceIsTheWholeRecording) {
  const test::TemporaryDirectory directory;
  const auto folder = directory.Path() / "Show" / "2024-01-05.20.15.1-0.rec";
  std::filesystem::create_directories(folder);
  for (const char* name : {"00001.ts", "00002.ts", "00003.ts", "00005.ts"}) {
    std::ofstream(folder / name) << "x";
  }
  std::ofstream(folder / "info") << "F 25\n";
  std::ofstream(folder / "index") << std::string(8 * 100 + 3, '\0');  // a partly written entry
  for (const std::filesystem::path& named :
       {folder, folder / "00002.ts", std::filesystem::path(folder.string() + "/")}) {
    const std::optional<VdrRecording> recording = FindVdrRecording(named);
    ASSERT_TRUE(recording) << named;
    // 00005.ts after a gap is not part of it: VDR numbers its pieces on.
    ASSERT_EQ(recording->pieces.size(), 3u) << named;
    EXPECT_EQ(std::filesystem::path(recording->pieces[2]).filename(), "00003.ts");
    EXPECT_EQ(recording->frameRate, (FrameRate{25, 1, true}));
    EXPECT_EQ(recording->indexFrames, 100);
  }
  EXPECT_EQ(NextVdrPiece(folder / "00009.ts"), folder / "00010.ts");
  // Not recordings: another file in the folder, a folder not named *.rec,
  // a *.rec folder without its first piece.
  std::ofstream(folder / "other.ts") << "x";
  EXPECT_FALSE(FindVdrRecording(folder / "other.ts"));
  EXPECT_FALSE(FindVdrRecording(directory.Path() / "Show"));
  const auto empty = directory.Path() / "empty.rec";
  std::filesystem::create_directories(empty);
  EXPECT_FALSE(FindVdrRecording(empty));
}

}  // namespace
}  // namespace tessaly::cut
