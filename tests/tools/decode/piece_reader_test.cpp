// SPDX-License-Identifier: MIT
// A recording's pieces read back to back as one stream of bytes, as the
// demuxer reads and seeks it.
#include "tools/decode/piece_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace tessaly::cut {
namespace {

std::string ReadToEnd(AVIOContext& context) {
  std::string all;
  std::vector<unsigned char> buffer(7);  // small reads cross the pieces' ends
  for (;;) {
    const int got = avio_read(&context, buffer.data(), static_cast<int>(buffer.size()));
    if (got <= 0) return all;
    all.append(buffer.begin(), buffer.begin() + got);
  }
}

TEST(PieceReaderTest, PiecesReadAndSeekAsOneStream) {
  const test::TemporaryDirectory directory;
  const std::vector<std::string> contents = {"first piece;", "", "second;", "third and last"};
  std::vector<std::string> paths;
  std::string whole;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    paths.push_back((directory.Path() / ("0000" + std::to_string(i + 1) + ".ts")).string());
    std::ofstream(paths.back(), std::ios::binary) << contents[i];
    whole += contents[i];
  }
  auto opened = PieceReader::Open(paths, {});
  ASSERT_TRUE(opened) << opened.error;
  AVIOContext& context = *(*opened.value)->Context();
  EXPECT_EQ(avio_size(&context), static_cast<std::int64_t>(whole.size()));
  EXPECT_EQ(ReadToEnd(context), whole);
  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{12}, std::size_t{15},
                               std::size_t{19}, whole.size()}) {
    ASSERT_EQ(avio_seek(&context, static_cast<std::int64_t>(at), SEEK_SET),
              static_cast<std::int64_t>(at));
    EXPECT_EQ(ReadToEnd(context), whole.substr(at)) << at;
  }
  EXPECT_LT(avio_seek(&context, static_cast<std::int64_t>(whole.size()) + 1, SEEK_SET), 0);
}

TEST(PieceReaderTest, AMissingPieceIsAClearError) {
  const test::TemporaryDirectory directory;
  const std::string missing = (directory.Path() / "00001.ts").string();
  const auto opened = PieceReader::Open({missing}, {});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error, "cannot open " + missing + ": No such file or directory");
  EXPECT_FALSE(PieceReader::Open({}, {}));
}

}  // namespace
}  // namespace tessaly::cut
