// SPDX-License-Identifier: MIT
#include "tools/decode/input_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;

TEST(InputSourceTest, NamesAreLocalFilesAndDashIsStandardInput) {
  struct Case {
    std::string name;
    std::string url;
    std::string whitelist;
  };
  for (const Case& c :
       {Case{"-", "pipe:0", "pipe"}, Case{"pipe:0", "file:pipe:0", "file"},
        Case{"concat:a.ts|b.ts", "file:concat:a.ts|b.ts", "file"},
        Case{"http://example.invalid/x.ts", "file:http://example.invalid/x.ts", "file"},
        Case{"subfile,,start,0,end,9,,:rec.ts", "file:subfile,,start,0,end,9,,:rec.ts", "file"},
        Case{"/srv/rec.ts", "file:/srv/rec.ts", "file"}}) {
    const InputSource source = LocalInputSource(c.name);
    EXPECT_EQ(source.url, c.url) << c.name;
    EXPECT_EQ(source.protocolWhitelist, c.whitelist) << c.name;
    EXPECT_FALSE(source.wavFrontToBack) << c.name;
  }
}

TEST(InputSourceTest, OnlyRegularFilesHaveAnOpeningTimeLimit) {
  const TemporaryDirectory directory;
  const fs::path file = directory.Write("rec.ts", "not much");
  EXPECT_EQ(LocalInputSource(file.string()).openTimeLimit, kOpenTimeLimit);
  const fs::path fifo = directory.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LocalInputSource(fifo.string()).openTimeLimit.count(), 0);
  EXPECT_EQ(LocalInputSource("-").openTimeLimit.count(), 0);
}

TEST(InputSourceTest, WavFilesAreReadFrontToBackAndPast4GiBToTheEnd) {
  const TemporaryDirectory directory;
  const fs::path wav = directory.Path() / "a.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 480));
  InputSource source = LocalInputSource(wav.string());
  EXPECT_TRUE(source.wavFrontToBack);
  EXPECT_FALSE(source.wavToEnd);

  // The same header on a file one byte larger than RIFF can describe
  // (sparse, so it takes no room).
  fs::resize_file(wav, kLargestRiffFile);
  EXPECT_FALSE(LocalInputSource(wav.string()).wavToEnd);
  fs::resize_file(wav, kLargestRiffFile + 1);
  source = LocalInputSource(wav.string());
  EXPECT_TRUE(source.wavFrontToBack);
  EXPECT_TRUE(source.wavToEnd);
  EXPECT_EQ(source.fileBytes, kLargestRiffFile + 1);

  const fs::path named =
      directory.Write("b.wav", std::string("RIFF\x04\x00\x00\x00WAVX and more", 21));
  EXPECT_FALSE(LocalInputSource(named.string()).wavFrontToBack);
  const fs::path tiny = directory.Write("c.wav", "RIFF");
  EXPECT_FALSE(LocalInputSource(tiny.string()).wavFrontToBack);
}

}  // namespace
}  // namespace tessaly::cut
