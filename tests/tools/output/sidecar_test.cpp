// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/support/special_files.h"
#include "tests/support/temporary_directory.h"
#include "tests/tools/outcome_assertion.h"
#include "tools/output/ledger_format.h"
#include "tools/output/recording_stamp.h"
#include "tools/output/sidecar_ledger.h"
#include "tools/output/sidecar_paths.h"

namespace tessaly::cut {
namespace {

using test::Passed;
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

// The folder the test runs in, for names given relative to it.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

TEST(SidecarPathTest, VdrMarksGoIntoTheRecordingFolderHoweverItsPathIsSpelt) {
  const TemporaryDirectory directory;
  const auto recordingFolder = directory.Path() / "Film" / "2024-01-05.20.15.1-0.rec";
  std::filesystem::create_directories(recordingFolder);
  const InFolder inside(recordingFolder);
  struct Case {
    std::filesystem::path input;
    std::filesystem::path marks;
  };
  for (const Case& c : {
           Case{"00001.ts", "marks"},
           Case{"./00001.ts", "./marks"},
           Case{recordingFolder / "00001.ts", recordingFolder / "marks"},
           Case{"../2024-01-05.20.15.1-0.rec/00001.ts", "../2024-01-05.20.15.1-0.rec/marks"},
           Case{"../../Film/./2024-01-05.20.15.1-0.rec/00001.ts",
                "../../Film/./2024-01-05.20.15.1-0.rec/marks"},
           Case{"../other.ts", "../other.marks"},
       }) {
    EXPECT_EQ(SidecarPath(c.input, OutputFormat::kVdrMarks), c.marks) << c.input;
  }
}

TEST(LedgerFormatTest, NamesAreEscapedSoThatTheyReadBackAsTheyWere) {
  struct Case {
    std::string name;
    std::string field;
  };
  for (const Case& c : {
           Case{"The Matrix.edl", "The\\x20Matrix.edl"},
           Case{"a\nb", "a\\x0ab"},
           Case{"\t", "\\x09"},
           Case{"back\\slash", "back\\x5cslash"},
           Case{"\xff", "\\xff"},
           Case{"-", "\\x2d"},
           Case{"a-b", "a-b"},
       }) {
    EXPECT_EQ(EscapeLedgerName(c.name), c.field);
    EXPECT_EQ(UnescapeLedgerName(c.field), c.name) << c.field;
  }
  for (const char* garbled : {"a b", "a\\", "a\\x4", "a\\y41", "a\\xg1", "\t"}) {
    EXPECT_FALSE(UnescapeLedgerName(garbled)) << garbled;
  }
}

TEST(SidecarPathTest, InputsWhoseSidecarsCollideOrAreThemselvesFail) {
  CutOptions options;
  options.sidecar = true;
  options.formats = {OutputFormat::kEdl, OutputFormat::kJson};
  options.inputs = {"a.ts", "a.mkv", "b.ts", "c.edl"};
  const auto collisions = CollidingSidecars(options);
  ASSERT_EQ(collisions.size(), 2u);
  EXPECT_EQ(collisions.at(1), "its edl sidecar a.edl would overwrite that of a.ts");
  EXPECT_EQ(collisions.at(3), "its edl sidecar c.edl would be the recording itself");
  options.sidecar = false;
  EXPECT_TRUE(CollidingSidecars(options).empty());
}

// rec.ts and rec.mkv keep their own extension in NAME.cut.EXT, but would
// share NAME.chapters.mkv.
TEST(SidecarPathTest, RecordingsBesideTheInputCollideLikeTheOtherSidecars) {
  CutOptions options;
  options.sidecar = true;
  options.formats = {};
  options.inputs = {"a.ts", "a.mkv"};
  options.cut = true;
  EXPECT_TRUE(CollidingSidecars(options).empty());
  options.chaptersInto = true;
  const auto collisions = CollidingSidecars(options);
  ASSERT_EQ(collisions.size(), 1u);
  EXPECT_EQ(collisions.at(1),
            "its chaptered recording a.chapters.mkv would overwrite that of a.ts");
}

// The ledger as a run finds it, checked once.
Outcome MayReplace(const std::filesystem::path& sidecar, const std::string& recording,
                   bool force = false) {
  return SidecarLedger::Read(sidecar.parent_path()).MayReplace(sidecar, recording, force);
}

Outcome Record(const std::filesystem::path& sidecar, const std::string& contents,
               const std::string& recording) {
  return SidecarLedger::ReadLocked(sidecar.parent_path()).Record({{sidecar, contents}}, recording);
}

// A sidecar written as a run writes it, and noted in the ledger.
void WriteOurs(const std::filesystem::path& sidecar, const std::string& contents,
               const std::string& recording) {
  Write(sidecar, contents);
  ASSERT_TRUE(Passed(Record(sidecar, contents, recording)));
}

TEST(SidecarLedgerTest, ReplacesOnlyWhatItWroteAndWhatIsUnchanged) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  const auto txt = directory.Path() / "rec.txt";
  EXPECT_TRUE(Passed(MayReplace(edl, "rec.ts"))) << "a new file";

  Write(edl, "10.00\t20.00\t0\n");  // someone else's
  const Outcome foreign = MayReplace(edl, "rec.ts");
  EXPECT_FALSE(foreign);
  EXPECT_EQ(foreign.error,
            edl.string() +
                " exists and was not written by tessaly-cut (to let tessaly-cut take it over, "
                "move it aside or run once with --force)");
  EXPECT_TRUE(Passed(MayReplace(edl, "rec.ts", true)));

  const std::string ours = "190.30\t309.50\t3\n";
  WriteOurs(edl, ours, "rec.ts");
  WriteOurs(txt, "x", "rec.ts");
  EXPECT_TRUE(Passed(MayReplace(edl, "rec.ts")));
  EXPECT_TRUE(Passed(MayReplace(txt, "rec.ts")));

  Write(edl, "190.30\t309.50\t0\n");  // edited by hand since
  const Outcome edited = MayReplace(edl, "rec.ts");
  EXPECT_FALSE(edited);
  EXPECT_EQ(edited.error,
            edl.string() + " was changed since tessaly-cut wrote it (--force replaces it)");

  // Entries of sidecars that are gone are dropped at the next record.
  std::filesystem::remove(edl);
  ASSERT_TRUE(Passed(Record(txt, "y", "rec.ts")));
  const std::string ledger = Read(directory.Path() / kSidecarLedgerName);
  EXPECT_EQ(ledger,
            std::string(kLedgerVersionLine) + "\n" + "af63f44c86021554 1 rec.txt rec.ts -\n");
  EXPECT_FALSE(MayReplace(txt, "rec.ts")) << "the ledger says y, the file holds x";
}

TEST(SidecarLedgerTest, AGarbledLedgerVouchesForNothing) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  Write(edl, "1.00\t2.00\t3\n");
  const std::string digest = "0123456789abcdef";
  for (const std::string& ledger : {
           std::string("rec.edl\nzz 12 rec.edl\n\n"),
           std::string(kLedgerVersionLine) + "\n" + digest + " 12 rec.edl\n",
           std::string(kLedgerVersionLine) + "\n" + digest + " 12 rec.edl rec.ts extra\n",
           std::string(kLedgerVersionLine) + "\n" + digest + " 12 rec\\x2.edl rec.ts\n",
           std::string(kLedgerVersionLine) + "\n" + digest + " -1 rec.edl rec.ts\n",
           std::string(kLedgerVersionLine) + "\n" + digest + " 12 rec.edl rec.ts 1:2\n",
           std::string(kLedgerVersionLine) + "\n" + digest + " 12 rec.edl rec.ts 1:2:3\n",
           std::string(kLedgerVersionLine) + "\n" + digest +
               " 12 rec.edl rec.ts 1:x:0123456789abcdef\n",
       }) {
    Write(directory.Path() / kSidecarLedgerName, ledger);
    EXPECT_FALSE(MayReplace(edl, "rec.ts")) << ledger;
  }
}

// Each name stands for a recording whose sidecar is that name with ".edl".
TEST(SidecarLedgerTest, NamesOfAnyBytesAreRecordedAndFoundAgain) {
  const TemporaryDirectory directory;
  const std::vector<std::string> stems = {
      "line\nbreak",  "tab\there", " leading space",   "trailing space ", "back\\slash \\x41",
      "\xff\xfe\x80", "-",         "\x01\x7f control", "plain.name",
  };
  for (const std::string& stem : stems) {
    WriteOurs(directory.Path() / (stem + ".edl"), "edit list of " + stem, stem + ".ts");
  }
  const std::string ledger = Read(directory.Path() / kSidecarLedgerName);
  EXPECT_EQ(std::count(ledger.begin(), ledger.end(), '\n'),
            static_cast<std::ptrdiff_t>(stems.size() + 1))
      << "one line per entry and the version line:\n"
      << ledger;
  for (const std::string& stem : stems) {
    EXPECT_TRUE(Passed(MayReplace(directory.Path() / (stem + ".edl"), stem + ".ts")));
    EXPECT_FALSE(MayReplace(directory.Path() / (stem + ".edl"), stem + ".mkv")) << stem;
  }
}

TEST(SidecarLedgerTest, ANameCannotForgeAnEntry) {
  const TemporaryDirectory directory;
  const std::string foreign = "1.00\t2.00\t3\n";
  const auto victim = directory.Path() / "victim.edl";
  Write(victim, foreign);
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(ContentDigest(foreign)));
  const std::string numbers = std::string(digest) + " " + std::to_string(foreign.size());
  for (const std::string& forged : {
           "x\n" + numbers + " victim.edl",             // a line of the first format
           "x\n" + numbers + " victim.edl victim.wav",  // a line of today's
           "x victim.wav\n" + numbers + " victim.edl",
       }) {
    WriteOurs(directory.Path() / (forged + ".edl"), "ours", forged + ".ts");
    EXPECT_FALSE(MayReplace(victim, "victim.wav")) << forged;
    EXPECT_TRUE(Passed(MayReplace(directory.Path() / (forged + ".edl"), forged + ".ts")));
  }
  EXPECT_EQ(Read(victim), foreign);
}

TEST(SidecarLedgerTest, TheFirstFormatIsReadAndRewritten) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "old.edl";
  Write(edl, "a");
  Write(directory.Path() / kSidecarLedgerName, "af63dc4c8601ec8c 1 old.edl\n");
  // Its entries do not say for which recording; any may replace them.
  EXPECT_TRUE(Passed(MayReplace(edl, "old.ts")));
  EXPECT_TRUE(Passed(MayReplace(edl, "old.mkv")));

  WriteOurs(directory.Path() / "new.edl", "b", "new.ts");
  EXPECT_EQ(Read(directory.Path() / kSidecarLedgerName),
            std::string(kLedgerVersionLine) + "\n" + "af63df4c8601f1a5 1 new.edl new.ts -\n" +
                "af63dc4c8601ec8c 1 old.edl - -\n");
  EXPECT_TRUE(Passed(MayReplace(edl, "old.ts")));
}

TEST(SidecarLedgerTest, ALedgerOfALaterVersionIsNeitherTrustedNorReplaced) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  Write(edl, "a");
  const std::string later = "tessaly-cut sidecar ledger 4\nwhatever comes\n";
  Write(directory.Path() / kSidecarLedgerName, later);
  const Outcome untrusted = MayReplace(edl, "rec.ts");
  EXPECT_FALSE(untrusted);
  EXPECT_NE(
      untrusted.error.find("could not be read (it was written by a later version of tessaly-cut)"),
      std::string::npos)
      << untrusted.error;
  const Outcome unrecorded = Record(directory.Path() / "new.edl", "b", "new.ts");
  EXPECT_FALSE(unrecorded);
  EXPECT_EQ(unrecorded.error,
            "the sidecar ledger " + (directory.Path() / kSidecarLedgerName).string() +
                " was not updated: it could not be read: it was written by a later "
                "version of tessaly-cut");
  EXPECT_EQ(Read(directory.Path() / kSidecarLedgerName), later);
}

TEST(SidecarLedgerTest, ALedgerTooLargeToReadIsReportedAndKept) {
  const TemporaryDirectory directory;
  const auto ledgerPath = directory.Path() / kSidecarLedgerName;
  std::filesystem::resize_file(directory.Write(kSidecarLedgerName, ""), (16u << 20) + 1);
  const auto edl = directory.Path() / "rec.edl";
  Write(edl, "a");
  const SidecarLedger ledger = SidecarLedger::Read(directory.Path());
  EXPECT_EQ(ledger.Problem(),
            "cannot read the sidecar ledger " + ledgerPath.string() + ": it is larger than 16 MiB");
  const Outcome unvouched = ledger.MayReplace(edl, "rec.ts", false);
  EXPECT_FALSE(unvouched);
  EXPECT_EQ(unvouched.error,
            edl.string() + " exists, and the sidecar ledger " + ledgerPath.string() +
                " that would say whether tessaly-cut wrote it could not be read (it is "
                "larger than 16 MiB) (--force replaces it)");
  EXPECT_TRUE(Passed(MayReplace(directory.Path() / "new.edl", "new.ts"))) << "a new file";
  EXPECT_FALSE(Record(directory.Path() / "new.edl", "b", "new.ts"));
  EXPECT_EQ(std::filesystem::file_size(ledgerPath), (16u << 20) + 1);
}

TEST(SidecarLedgerTest, ASidecarOfAnotherRecordingIsRefusedUnlessForced) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "show.edl";
  WriteOurs(edl, "190.30\t309.50\t3\n", "show.wav");
  EXPECT_TRUE(Passed(MayReplace(edl, "show.wav")));
  const Outcome another = MayReplace(edl, "show.mkv");
  EXPECT_FALSE(another);
  EXPECT_EQ(another.error,
            edl.string() +
                " was written by tessaly-cut for the recording show.wav, not for show.mkv "
                "(--force replaces it)");
  EXPECT_TRUE(Passed(MayReplace(edl, "show.mkv", true)));
}

// What may sit where a ledger is looked for: never opened, never written
// through, and named in the message.
TEST(SidecarLedgerTest, ALedgerThatIsNotARegularFileIsReportedAndNotWritten) {
  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case& c : {
           Case{"link to a file", "it is a symbolic link, not a regular file"},
           Case{"dangling link", "it is a symbolic link, not a regular file"},
           Case{"fifo", "it is a FIFO, not a regular file"},
           Case{"directory", "it is a directory, not a regular file"},
           Case{"device", "it is a device, not a regular file"},
       }) {
    SCOPED_TRACE(c.what);
    const TemporaryDirectory directory;
    const TemporaryDirectory elsewhere;
    const auto ledger = directory.Path() / kSidecarLedgerName;
    const auto target = elsewhere.Path() / "target";
    const std::string what = c.what;
    if (what == "link to a file") {
      Write(target, "precious\n");
      std::filesystem::create_symlink(target, ledger);
    } else if (what == "dangling link") {
      std::filesystem::create_symlink(target, ledger);
    } else if (what == "fifo") {
      ASSERT_TRUE(test::MakeSpecialFile(test::SpecialFile::kFifo, ledger));
    } else if (what == "directory") {
      ASSERT_TRUE(test::MakeSpecialFile(test::SpecialFile::kDirectory, ledger));
    } else if (::mknod(ledger.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
      continue;  // making a device takes privileges this run does not have
    }
    const auto edl = directory.Path() / "rec.edl";
    Outcome recorded = Succeeded();
    EXPECT_TRUE(test::ReturnsWithin(std::chrono::seconds(30), ledger, [&] {
      EXPECT_TRUE(Passed(MayReplace(edl, "rec.ts"))) << "a new file";
      Write(edl, "ours");
      recorded = Record(edl, "ours", "rec.ts");
    })) << "blocked on the ledger";
    EXPECT_FALSE(recorded);
    EXPECT_EQ(recorded.error, "the sidecar ledger " + ledger.string() +
                                  " was not updated: it could not be read: " + c.reason);
    if (what == "link to a file") {
      EXPECT_EQ(Read(target), "precious\n");
    }
    if (what != "link to a file") {
      EXPECT_FALSE(std::filesystem::exists(target)) << "nothing made through the link";
    }
    // A sidecar that exists is refused, for the ledger cannot vouch for it.
    const Outcome unvouched = MayReplace(edl, "rec.ts");
    EXPECT_FALSE(unvouched);
    EXPECT_NE(unvouched.error.find(" could not be read (" + std::string(c.reason) + ") (--force"),
              std::string::npos)
        << unvouched.error;
  }
}

// A sidecar's own name: what is not a regular file is never replaced, not
// even with --force, and the refusal does not offer --force.
TEST(SidecarLedgerTest, ASidecarThatIsNotARegularFileIsRefusedEvenWhenForced) {
  const TemporaryDirectory directory;
  const auto fifo = directory.Path() / "fifo.edl";
  const auto folder = directory.Path() / "folder.edl";
  ASSERT_TRUE(test::MakeSpecialFile(test::SpecialFile::kFifo, fifo));
  ASSERT_TRUE(test::MakeSpecialFile(test::SpecialFile::kDirectory, folder));
  for (const bool force : {false, true}) {
    const Outcome fifoRefused = MayReplace(fifo, "fifo.ts", force);
    EXPECT_FALSE(fifoRefused);
    EXPECT_EQ(fifoRefused.error, fifo.string() +
                                     " is a FIFO, not a regular file: tessaly-cut does not "
                                     "replace it");
    const Outcome folderRefused = MayReplace(folder, "folder.ts", force);
    EXPECT_FALSE(folderRefused);
    EXPECT_EQ(folderRefused.error, folder.string() +
                                       " is a directory, not a regular file: tessaly-cut does "
                                       "not replace it");
  }
  // A link is someone else's file; --force replaces the link itself.
  const auto link = directory.Path() / "link.edl";
  std::filesystem::create_symlink(directory.Path() / "target", link);
  const Outcome linkRefused = MayReplace(link, "link.ts");
  EXPECT_FALSE(linkRefused);
  EXPECT_EQ(linkRefused.error,
            link.string() +
                " exists and was not written by tessaly-cut (to let tessaly-cut take it over, "
                "move it aside or run once with --force)");
  EXPECT_TRUE(Passed(MayReplace(link, "link.ts", true)));
}

// A sidecar is current only while the recording, the options that made it
// and the file itself are as they were.
TEST(SidecarLedgerTest, ASidecarIsCurrentWhileNothingItCameFromChanged) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  const RecordingStamp stamp{.size = 1000,
                             .modifiedNanoseconds = 1700000000123456789,
                             .optionsDigest = 0x0123456789abcdefull};
  Write(edl, "ours");
  ASSERT_TRUE(
      Passed(SidecarLedger::ReadLocked(directory.Path()).Record({{edl, "ours"}}, "rec.ts", stamp)));
  EXPECT_EQ(Read(directory.Path() / kSidecarLedgerName),
            std::string(kLedgerVersionLine) + "\n" + "db860fb4521d319e 4 rec.edl rec.ts " +
                "1000:1700000000123456789:0123456789abcdef\n");
  const auto current = [&](const RecordingStamp& now, const std::string& recording = "rec.ts") {
    return SidecarLedger::Read(directory.Path()).IsCurrent(edl, recording, now);
  };
  EXPECT_TRUE(current(stamp));
  RecordingStamp grown = stamp;
  grown.size += 1;
  RecordingStamp touched = stamp;
  touched.modifiedNanoseconds += 1;
  RecordingStamp otherOptions = stamp;
  otherOptions.optionsDigest ^= 1;
  for (const RecordingStamp& changed : {grown, touched, otherOptions}) {
    EXPECT_FALSE(current(changed)) << FormatStamp(changed);
  }
  EXPECT_FALSE(current(stamp, "rec.mkv")) << "another recording of that name";
  Write(edl, "edited");
  EXPECT_FALSE(current(stamp)) << "changed since";
  std::filesystem::remove(edl);
  EXPECT_FALSE(current(stamp)) << "gone";
}

TEST(SidecarLedgerTest, EntriesOfTheSecondFormatAreReadWithoutAStamp) {
  const TemporaryDirectory directory;
  const auto edl = directory.Path() / "rec.edl";
  Write(edl, "a");
  Write(directory.Path() / kSidecarLedgerName,
        "tessaly-cut sidecar ledger 2\naf63dc4c8601ec8c 1 rec.edl rec.ts\n");
  EXPECT_TRUE(Passed(MayReplace(edl, "rec.ts")));
  EXPECT_FALSE(MayReplace(edl, "rec.mkv"));
  EXPECT_FALSE(SidecarLedger::Read(directory.Path()).IsCurrent(edl, "rec.ts", RecordingStamp{}));
}

TEST(RecordingStampTest, ReadsBackAndTellsTheOptionsThatShapeTheResult) {
  const RecordingStamp stamp{.size = 5, .modifiedNanoseconds = -3, .optionsDigest = 7};
  EXPECT_EQ(ParseStamp(FormatStamp(stamp)), stamp);
  CutOptions options;
  const std::string plain = ResultShapingOptions(options);
  CutOptions otherFormats = options;
  otherFormats.formats = {OutputFormat::kSvg};
  otherFormats.jobs = 4;
  EXPECT_EQ(ResultShapingOptions(otherFormats), plain) << "formats and jobs shape no sidecar";
  for (void (*change)(CutOptions&) : {
           +[](CutOptions& o) { o.mode = 11; },
           +[](CutOptions& o) {
             o.settings.push_back({4, 14});
           },
           +[](CutOptions& o) { o.startOffsetSeconds = 0.5; },
           +[](CutOptions& o) { o.audioStream = 1; },
           +[](CutOptions& o) { o.bufferMilliseconds = 50; },
           +[](CutOptions& o) { o.edlAction = 0; },
           +[](CutOptions& o) { o.verify = true; },
       }) {
    CutOptions changed = options;
    change(changed);
    EXPECT_NE(ResultShapingOptions(changed), plain);
  }
}

TEST(RecordingStampTest, AVdrFolderIsStampedOverAllItsPieces) {
  const TemporaryDirectory directory;
  const std::filesystem::path folder = directory.Path() / "show.rec";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "00001.ts") << "12345";
  const std::optional<RecordingStamp> onePiece = StampOf(folder, CutOptions{});
  ASSERT_TRUE(onePiece);
  EXPECT_EQ(onePiece->size, 5u);
  std::ofstream(folder / "00002.ts") << "678";
  const std::optional<RecordingStamp> twoPieces = StampOf(folder, CutOptions{});
  ASSERT_TRUE(twoPieces);
  EXPECT_EQ(twoPieces->size, 8u) << "a recording that grew a piece is not current";
  EXPECT_FALSE(StampOf(directory.Path() / "empty.rec", CutOptions{}));
}

TEST(SidecarLedgerTest, DigestIsFnv1a) {
  EXPECT_EQ(ContentDigest(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(ContentDigest("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_NE(ContentDigest("190.30\t309.50\t3\n"), ContentDigest("190.30\t309.50\t0\n"));
}

}  // namespace
}  // namespace tessaly::cut
