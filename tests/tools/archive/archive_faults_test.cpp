// SPDX-License-Identifier: MIT
// Whatever is wrong with an archive file, opening or adding to it fails
// with the file's name and what to do, and the file is as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/archive/archive_file.h"
#include "tools/archive/archive_upkeep.h"
#include "tools/archive/recording_store.h"

namespace tessaly::archive {
namespace {

std::string Fresh(const std::string& name) {
  const std::string path = testing::TempDir() + "/archive_faults_" + name + ".sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix);
  }
  return path;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RecordingEntry Entry(const std::string& name) {
  return {{name, 1000, 1700000000}, 3600.0, std::nullopt};
}

std::vector<std::uint32_t> Words(std::size_t count) {
  std::vector<std::uint32_t> words(count);
  std::uint32_t state = 12345;
  for (auto& word : words) {
    state = state * 1664525u + 1013904223u;
    word = state;
  }
  return words;
}

// An archive with one recording in it, closed (its WAL folded back).
void MakeArchive(const std::string& path) {
  auto file = ArchiveFile::Open(path, {});
  ASSERT_TRUE(file) << file.error;
  ASSERT_TRUE(AddRecording(*file.value, Entry("first.ts"), Words(20000), 0.016, {}));
}

// Runs raw SQL on a file, as another program would.
void Raw(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Overwrites the pages after the first (the schema stays readable, the
// tables are not), as a failing disk would.
void Damage(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4096);
  const std::string junk(4096 * 4, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

struct BadFile {
  const char* what;
  void (*make)(const std::string& path);
  const char* says;
};

class ArchiveRefuses : public testing::TestWithParam<BadFile> {};

TEST_P(ArchiveRefuses, NamesTheFileAndLeavesItAsItWas) {
  const BadFile& bad = GetParam();
  const std::string path = Fresh(bad.what);
  bad.make(path);
  const std::string before = Bytes(path);
  const auto opened = ArchiveFile::Open(path, {});
  std::string error = opened.error;
  if (opened) {
    // Damage deep in the file shows on the first read of it.
    const auto listed = ListRecordings(*opened.value);
    ASSERT_FALSE(listed) << bad.what;
    error = listed.error;
  }
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(bad.says), std::string::npos) << error;
  EXPECT_TRUE(Bytes(path) == before) << bad.what << ": the file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ArchiveRefuses,
    testing::Values(
        BadFile{"text", [](const std::string& p) { std::ofstream(p) << "a recording list\n"; },
                "not an SQLite database"},
        BadFile{"newer",
                [](const std::string& p) {
                  MakeArchive(p);
                  Raw(p, "PRAGMA user_version = 99");
                },
                "newer version"},
        BadFile{"foreign",
                [](const std::string& p) { Raw(p, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"); },
                "another program"},
        BadFile{"damaged",
                [](const std::string& p) {
                  MakeArchive(p);
                  Damage(p);
                },
                "damaged"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

TEST(ArchiveCheck, FindsTheDamageThatOpeningDoesNotRead) {
  const std::string path = Fresh("check");
  MakeArchive(path);
  {
    auto file = ArchiveFile::Open(path, {});
    ASSERT_TRUE(file);
    const auto sound = CheckIntegrity(*file.value);
    ASSERT_TRUE(sound) << sound.error;
    EXPECT_TRUE(sound.value->empty());
  }
  Damage(path);
  auto file = ArchiveFile::Open(path, {});
  ASSERT_TRUE(file) << file.error;
  const auto checked = CheckIntegrity(*file.value);
  ASSERT_TRUE(checked) << checked.error;
  EXPECT_FALSE(checked.value->empty());
}

TEST(ArchiveLocked, AnotherRunsTransactionBeyondTheTimeoutIsALockError) {
  const std::string path = Fresh("locked");
  MakeArchive(path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  OpenRules rules;
  rules.busyMilliseconds = 200;
  const auto opened = ArchiveFile::Open(path, rules);
  std::string error = opened.error;
  if (opened) {
    const auto added = AddRecording(*opened.value, Entry("second.ts"), Words(100), 0.016, {});
    ASSERT_FALSE(added);
    error = added.error;
  }
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("locked by another program"), std::string::npos) << error;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  auto file = ArchiveFile::Open(path, {});
  ASSERT_TRUE(file);
  EXPECT_EQ(ListRecordings(*file.value).value->size(), 1u);
}

// Makes a file unwritable even for root (immutable), and undoes it.
class Unwritable {
 public:
  explicit Unwritable(std::string path) : path_(std::move(path)) { Set(true); }
  ~Unwritable() { Set(false); }
  bool Held() const { return held_; }

 private:
  void Set(bool on) {
    ::chmod(path_.c_str(), on ? 0444 : 0644);
    if (::geteuid() != 0) {
      held_ = on;
      return;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      held_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
    }
    if (fd >= 0) {
      ::close(fd);
    }
  }
  std::string path_;
  bool held_ = false;
};

TEST(ArchiveReadOnly, AFileThatCannotBeWrittenIsRefusedBeforeAnyWork) {
  const std::string path = Fresh("readonly");
  MakeArchive(path);
  const std::string before = Bytes(path);
  const Unwritable unwritable(path);
  ASSERT_TRUE(unwritable.Held()) << "this file system cannot make a file unwritable";
  const auto opened = ArchiveFile::Open(path, {});
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error.find(path), std::string::npos) << opened.error;
  EXPECT_NE(opened.error.find("read-only"), std::string::npos) << opened.error;
  EXPECT_TRUE(Bytes(path) == before) << "the file was changed";
}

TEST(ArchiveFullDisk, ARecordingThatDoesNotFitLeavesThePreviousState) {
  const std::string path = Fresh("full");
  MakeArchive(path);
  auto file = ArchiveFile::Open(path, {});
  ASSERT_TRUE(file);
  // A file size limit a little above today's size stands in for a full disk.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = std::filesystem::file_size(path) + 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const auto added = AddRecording(*file.value, Entry("second.ts"), Words(400000), 0.016, {});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  ASSERT_FALSE(added);
  EXPECT_NE(added.error.find(path), std::string::npos) << added.error;
  EXPECT_NE(added.error.find("as it was before this recording"), std::string::npos) << added.error;
  const auto listed = ListRecordings(*file.value);
  ASSERT_TRUE(listed) << listed.error;
  ASSERT_EQ(listed.value->size(), 1u);
  EXPECT_EQ(listed.value->front().name, "first.ts");
  EXPECT_TRUE(CheckIntegrity(*file.value).value->empty());
}

}  // namespace
}  // namespace tessaly::archive
