// SPDX-License-Identifier: MIT
#include "tools/formats/file_name_text.h"

#include <gtest/gtest.h>

namespace tessaly::cut {
namespace {

struct NameCase {
  std::string bytes;
  bool valid;
  std::string text;  // as ValidUtf8 makes it
};

TEST(FileNameTextTest, InvalidBytesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  for (const NameCase& c : {
           NameCase{"rec.ts", true, "rec.ts"}, NameCase{"", true, ""},
           NameCase{"caf\xC3\xA9.ts", true, "caf\xC3\xA9.ts"},      // é
           NameCase{"\xE2\x82\xAC", true, "\xE2\x82\xAC"},          // €
           NameCase{"\xF0\x9F\x93\xBA", true, "\xF0\x9F\x93\xBA"},  // U+1F4FA
           NameCase{"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
           NameCase{"caf\xE9.ts", false, "caf" + r + ".ts"},        // Latin-1 é
           NameCase{"\xC3", false, r},                              // cut short
           NameCase{"\xE2\x82", false, r + r},                      // cut short
           NameCase{"\xC0\xAF", false, r + r},                      // overlong '/'
           NameCase{"\xE0\x80\xAF", false, r + r + r},              // overlong
           NameCase{"\xED\xA0\x80", false, r + r + r},              // surrogate
           NameCase{"\xF4\x90\x80\x80", false, r + r + r + r},      // past U+10FFFF
           NameCase{"\xFF\xFE", false, r + r},                      // never in UTF-8
           NameCase{"\x80x", false, r + "x"},                       // lone continuation
       }) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << HexBytes(c.bytes);
    EXPECT_EQ(ValidUtf8(c.bytes), c.text) << HexBytes(c.bytes);
    EXPECT_TRUE(IsValidUtf8(ValidUtf8(c.bytes))) << HexBytes(c.bytes);
  }
}

TEST(FileNameTextTest, HexBytesSpellsEveryByte) {
  EXPECT_EQ(HexBytes("caf\xE9"), "636166e9");
  EXPECT_EQ(HexBytes(std::string("\x00\xFF", 2)), "00ff");
  EXPECT_EQ(HexBytes(""), "");
}

}  // namespace
}  // namespace tessaly::cut
