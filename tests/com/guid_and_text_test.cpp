// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "com/guid.h"
#include "com/text.h"

namespace {

using tessaly::com::GuidFromString;
using tessaly::com::GuidToString;

constexpr GUID kSample = {
    0x740CFB92, 0x4C0D, 0x41DE, {0xB7, 0x29, 0x7C, 0x82, 0xCE, 0x68, 0xB6, 0x31}};

TEST(Guid, WritesTheRegistryForm) {
  EXPECT_EQ(GuidToString(kSample), "{740CFB92-4C0D-41DE-B729-7C82CE68B631}");
  EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, ReadsTheRegistryFormInEitherCaseWithOrWithoutBraces) {
  for (const char* text :
       {"{740CFB92-4C0D-41DE-B729-7C82CE68B631}", "{740cfb92-4c0d-41de-b729-7c82ce68b631}",
        "740CFB92-4C0D-41DE-B729-7C82CE68B631"}) {
    const auto parsed = GuidFromString(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, kSample) << text;
  }
}

TEST(Guid, RefusesMalformedText) {
  for (const char* text :
       {"", "{}", "{740CFB92-4C0D-41DE-B729-7C82CE68B631", "(740CFB92-4C0D-41DE-B729-7C82CE68B631)",
        "{740CFB92-4C0D-41DE-B7297C82CE68B631-}", "{740CFB92-4C0D-41DE-B729-7C82CE68B63G}",
        "{740CFB92-4C0D-41DE-B729-7C82CE68B6311}"}) {
    EXPECT_FALSE(GuidFromString(text).has_value()) << text;
  }
}

TEST(Guid, EveryFieldTakesPartInEquality) {
  GUID other = kSample;
  EXPECT_TRUE(IsEqualGUID(other, kSample));
  other.Data4[7] ^= 1;
  EXPECT_FALSE(IsEqualGUID(other, kSample));
  other = kSample;
  other.Data3 ^= 1;
  EXPECT_NE(other, kSample);
}

TEST(Text, WideAndUtf8RoundTrip) {
  const std::wstring wide = L"Tessaly (Morvane) \u00FC\u20AC\U0001F3B5";
  const std::string utf8 = tessaly::com::Utf8FromWide(wide);
  EXPECT_EQ(utf8, "Tessaly (Morvane) \xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xB5");
  EXPECT_EQ(tessaly::com::WideFromUtf8(utf8), wide);
}

TEST(Text, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(tessaly::com::WideFromUtf8("a\xC3"), L"a\uFFFD");
  EXPECT_EQ(tessaly::com::WideFromUtf8("\xFF"
                                       "b"),
            L"\uFFFD"
            L"b");
}

}  // namespace
