// SPDX-License-Identifier: MIT
#include "tools/output/overwrite_check.h"

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"
#include "tests/tools/outcome_assertion.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::Passed;
using test::TemporaryDirectory;

TEST(OverwriteCheckTest, AnOutputThatIsAnInputUnderAnyNameIsFound) {
  const TemporaryDirectory directory;
  const std::string recording = directory.Write("rec.ts", "recording").string();
  const std::string other = directory.Write("other.ts", "another recording").string();
  fs::create_hard_link(recording, directory.Path() / "hard.ts");
  fs::create_symlink(recording, directory.Path() / "soft.json");
  const std::string dotted = (directory.Path() / "." / "rec.ts").string();
  const std::string missing = (directory.Path() / "new.json").string();

  struct Case {
    std::vector<std::string> outputs;
    std::string message;
  };
  for (const Case& c : {
           Case{{missing}, ""},
           Case{{other + ".json"}, ""},
           Case{{recording}, "refusing to write " + recording + ": it is the input " + recording},
           Case{{missing, dotted},
                "refusing to write " + dotted + ": it is the input " + recording},
           Case{{(directory.Path() / "hard.ts").string()},
                "refusing to write " + (directory.Path() / "hard.ts").string() +
                    ": it is the input " + recording},
           Case{{(directory.Path() / "soft.json").string()},
                "refusing to write " + (directory.Path() / "soft.json").string() +
                    ": it is the input " + recording},
       }) {
    const Outcome checked = CheckNoOutputIsAnInput({other, recording}, c.outputs, false);
    EXPECT_EQ(static_cast<bool>(checked), c.message.empty()) << c.message;
    EXPECT_EQ(checked.error, c.message);
  }
}

TEST(OverwriteCheckTest, NamesThatDoNotExistMatchNothing) {
  const TemporaryDirectory directory;
  const std::string absent = (directory.Path() / "absent.ts").string();
  EXPECT_TRUE(Passed(CheckNoOutputIsAnInput({absent}, {absent}, false)));
}

}  // namespace
}  // namespace tessaly::cut
