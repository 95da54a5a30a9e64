#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/temporary_directory.h"
#include "tools/output/sidecar_ledger.h"
#include "tools/output/sidecar_paths.h"

namespace tessaly::cut {
namespace {

using test::TemporaryDirectory;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(SidecarPathTest, NamesPlayersLookFor) {
  struct Case {
    const char* input;
    OutputFormat format;
    const char* sidecar;
  };
  for (const Case& c : {
           Case{"/rec/The Matrix.ts", OutputFormat::kEdl, "/rec/The Matrix.edl"},
           Case{"/rec/The Matrix.ts", OutputFormat::kFrameList, "/rec/The Matrix.txt"},
           Case{"/rec/The Matrix.ts", OutputFormat::kFfmetadata, "/rec/The Matrix.chapters.txt"},
           Case{"/rec/The Matrix.ts", OutputFormat::kJson, "/rec/The Matrix.breaks.json"},
           Case{"/rec/The Matrix.ts", OutputFormat::kCsv, "/rec/The Matrix.breaks.csv"},
           Case{"/rec/The Matrix.ts", OutputFormat::kSvg, "/rec/The Matrix.breaks.svg"},
           Case{"/rec/The Matrix.ts", OutputFormat::kVdrMarks, "/rec/The Matrix.marks"},
           Case{"/video/Film/2024-01-05.20.15.1-0.rec/00001.ts", OutputFormat::kVdrMarks,
                "/video/Film/2024-01-05.20.15.1-0.rec/marks"},
           Case{"show.s01e02.mkv", OutputFormat::kEdl, "show.s01e02.edl"},
           Case{"recording", OutputFormat::kEdl, "recording.edl"},
       }) {
    EXPECT_EQ(SidecarPath(c.input, c.format), std::filesystem::path(c.sidecar)) << c.input;
  }
}

TEST(SidecarPathTest, InputsWhoseSidecarsCollideOrAreThemselvesFail) {
  CutOptions options;
  options.sidecar = true;
  options.formats = {OutputFormat::kEdl, OutputFormat::kJson};
  options.inputs = {"a.ts", "a.mkv", "b.ts", "c.edl"};
  const auto collisions = CollidingSidecars(options);
  ASSERT_EQ(collisions.size(), 2u);
  EXPECT_EQ(collisions.at(1), "its sidecar a.edl would overwrite that of a.ts");
  EXPECT_EQ(collisions.at(3), "its edl sidecar c.edl would be the recording itself");
  options.sidecar = false;
  EXPECT_TRUE(CollidingSidecars(options).empty());
}

TEST(SidecarLedgerTest, ReplacesOnlyWhatItWroteAndWhatIsUnchanged) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  const auto txt = directory.Path() / "rec.txt";
  std::string error;
  EXPECT_TRUE(SidecarLedger::MayReplace(edl, error)) << "a new file";

  Write(edl, "10.00\t20.00\t0\n");  // someone else's
  EXPECT_FALSE(SidecarLedger::MayReplace(edl, error));
  EXPECT_EQ(error,
            edl.string() + " exists and was not written by tessaly-cut (--force replaces it)");

  const std::string ours = "190.30\t309.50\t3\n";
  Write(edl, ours);
  ASSERT_TRUE(SidecarLedger::Record(edl, ours, error)) << error;
  Write(txt, "x");
  ASSERT_TRUE(SidecarLedger::Record(txt, "x", error)) << error;
  EXPECT_TRUE(SidecarLedger::MayReplace(edl, error));
  EXPECT_TRUE(SidecarLedger::MayReplace(txt, error));

  Write(edl, "190.30\t309.50\t0\n");  // edited by hand since
  EXPECT_FALSE(SidecarLedger::MayReplace(edl, error));
  EXPECT_EQ(error, edl.string() + " was changed since tessaly-cut wrote it (--force replaces it)");

  // Entries of sidecars that are gone are dropped at the next record.
  std::filesystem::remove(edl);
  ASSERT_TRUE(SidecarLedger::Record(txt, "y", error)) << error;
  const std::string ledger = Read(directory.Path() / kSidecarLedgerName);
  EXPECT_EQ(ledger.find("rec.edl"), std::string::npos) << ledger;
  EXPECT_NE(ledger.find(" 1 rec.txt\n"), std::string::npos) << ledger;
  EXPECT_FALSE(SidecarLedger::MayReplace(txt, error)) << "the ledger says y, the file holds x";
}

TEST(SidecarLedgerTest, AGarbledLedgerVouchesForNothing) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  Write(edl, "1.00\t2.00\t3\n");
  Write(directory.Path() / kSidecarLedgerName, "rec.edl\nzz 12 rec.edl\n\n");
  std::string error;
  EXPECT_FALSE(SidecarLedger::MayReplace(edl, error));
}

TEST(SidecarLedgerTest, DigestIsFnv1a) {
  EXPECT_EQ(ContentDigest(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(ContentDigest("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_NE(ContentDigest("190.30\t309.50\t3\n"), ContentDigest("190.30\t309.50\t0\n"));
}

}  // namespace
}  // namespace tessaly::cut
