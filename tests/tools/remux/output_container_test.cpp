// SPDX-License-Identifier: MIT
#include "tools/remux/output_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::cut::remux {
namespace {

TEST(OutputContainerTest, TheExtensionNamesTheContainerElseTheRecordingsOwn) {
  struct Case {
    std::string output;
    std::string inputDemuxer;
    std::string muxer;
    bool holdsChapters;
  };
  const std::vector<Case> cases = {
      {"cut.mkv", "mpegts", "matroska", true},
      {"cut.ts", "matroska,webm", "mpegts", false},
      {"cut.mp4", "mpegts", "mp4", true},
      {"cut", "mpegts", "mpegts", false},
      {"cut", "matroska,webm", "matroska", true},
      {"cut", "mov,mp4,m4a,3gp,3g2,mj2", "mp4", true},
      {"cut.unknown-extension", "mpegts", "mpegts", false},
      {"rec.cut.wav", "wav", "wav", false},
  };
  for (const Case& c : cases) {
    const Result<OutputContainer> container = ContainerFor(c.output, c.inputDemuxer);
    ASSERT_TRUE(container) << c.output << ": " << container.error;
    EXPECT_EQ(container.value->muxer, c.muxer) << c.output << " from " << c.inputDemuxer;
    EXPECT_EQ(container.value->holdsChapters, c.holdsChapters) << c.output;
  }
}

TEST(OutputContainerTest, AContainerFfmpegCannotWriteIsRefusedWithAHint) {
  const Result<OutputContainer> container = ContainerFor("cut", "nuv");
  ASSERT_FALSE(container);
  EXPECT_NE(container.error.find("name the output .mkv, .ts or .mp4"), std::string::npos)
      << container.error;
}

}  // namespace
}  // namespace tessaly::cut::remux
