// SPDX-License-Identifier: MIT
#include "tools/archive/recording_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tools/archive/archive_file.h"
#include "tools/archive/archive_upkeep.h"

namespace tessaly::archive {
namespace {

// The kinds of a spot's airings, in the order the archive lists them.
std::vector<AiringKind> KindsOf(const ArchiveFile& file, std::int64_t spot) {
  std::vector<AiringKind> kinds;
  const auto airings = SpotAirings(file, spot);
  EXPECT_TRUE(airings) << airings.error;
  for (const Airing& airing : *airings.value) {
    kinds.push_back(airing.kind);
  }
  return kinds;
}

struct LaterPlacement {
  const char* what;
  AiringKind kind;
  bool placed;
  std::vector<AiringKind> afterwards;  // monday's, tuesday's, wednesday's
};

// Monday and tuesday share a stretch that nothing placed yet (stored as
// programme); wednesday airs it again.
TEST(RecordingStore, LaterRecordingsPlaceAiringsStoredBefore) {
  using enum AiringKind;
  const std::vector<LaterPlacement> cases = {
      {"placed as a spot", kSpot, true, {kSpot, kSpot, kSpot}},
      {"placed as the programme's own", kProgramme, true, {kProgramme, kProgramme, kProgramme}},
      {"not placed: the stored kinds stay", kSpot, false, {kProgramme, kProgramme, kSpot}},
  };
  for (const LaterPlacement& c : cases) {
    const test::TemporaryDirectory directory;
    auto file = ArchiveFile::Open((directory.Path() / "placed.sqlite").string(), {});
    ASSERT_TRUE(file) << file.error;
    const std::vector<std::uint32_t> words(1000, 0x1234u);
    const auto monday =
        AddRecording(*file.value, {{"monday.ts", 1, 1}, 1800.0, std::nullopt}, words, 0.016, {});
    ASSERT_TRUE(monday) << monday.error;
    const std::vector<AiringPair> twice = {
        {40.0, 70.0, *monday.value, 100.0, 130.0, kProgramme, false}};
    const auto tuesday = AddRecording(*file.value, {{"tuesday.ts", 2, 2}, 1800.0, std::nullopt},
                                      words, 0.016, twice);
    ASSERT_TRUE(tuesday) << tuesday.error;
    ASSERT_EQ(KindsOf(*file.value, 1), (std::vector<AiringKind>{kProgramme, kProgramme}));

    const std::vector<AiringPair> thrice = {
        {500.0, 530.0, *tuesday.value, 40.0, 70.0, c.kind, c.placed}};
    ASSERT_TRUE(AddRecording(*file.value, {{"wednesday.ts", 3, 3}, 1800.0, std::nullopt}, words,
                             0.016, thrice));
    EXPECT_EQ(KindsOf(*file.value, 1), c.afterwards) << c.what;
  }
}

}  // namespace
}  // namespace tessaly::archive
