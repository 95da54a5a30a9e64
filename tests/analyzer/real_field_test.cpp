// SPDX-License-Identifier: MIT
#include "analyzer/real_field.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analyzer/configuration_file.h"
#include "tests/support/pcm_synthesis.h"
#include "tests/support/temporary_directory.h"

namespace tessaly {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

double Read(const std::string& text) {
  RealField field;
  field.Add(text);
  return field.Value();
}

// Equal to the last bit, -0 apart from +0; NaNs equal when their signs are.
::testing::AssertionResult SameDouble(double actual, double expected) {
  const bool same = (std::isnan(actual) && std::isnan(expected))
                        ? std::signbit(actual) == std::signbit(expected)
                        : std::memcmp(&actual, &expected, sizeof actual) == 0;
  if (same) return ::testing::AssertionSuccess();
  char text[96];
  std::snprintf(text, sizeof text, "%a (%.17g) instead of %a", actual, actual, expected);
  return ::testing::AssertionFailure() << text;
}

struct Case {
  std::string text;
  double value;
};

// What atof gives for each text in the C locale.
std::vector<Case> Cases() {
  return {
      // Plain decimals, blanks, signs and what ends a number.
      {"2.5", 2.5},
      {" \t\v\f\r2.5x", 2.5},
      {"+0.75", 0.75},
      {"-0.75", -0.75},
      {"1e1", 10.0},
      {".5e-1junk", 0.05},
      {"5.", 5.0},
      {"5.e2", 500.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1e-x", 1.0},
      {"1.2.3", 1.2},
      // No number at all: a positive zero; a signed zero keeps its sign.
      {"", 0.0},
      {".", 0.0},
      {"-.", 0.0},
      {".e3", 0.0},
      {"abc", 0.0},
      {"-0", -0.0},
      {"- 5", 0.0},
      // A second sign is no number.
      {"--5", 0.0},
      {"+-5", 0.0},
      {"-+5", 0.0},
      // Hexadecimal forms, with binary exponents.
      {"0x10", 16.0},
      {"0X1A", 26.0},
      {"0x1p3", 8.0},
      {"-0x8", -8.0},
      {"0x1.8p1", 3.0},
      {"0x.8", 0.5},
      {"0x1P-3", 0.125},
      {"0xfp", 15.0},
      {"0x1p+", 1.0},
      {"0x", 0.0},
      {"-0x", -0.0},
      {"0x.", 0.0},
      {"0xg", 0.0},
      {"00x10", 0.0},  // the prefix is 0x, nothing else
      {"0x1e3", 0x1e3},
      // Words.
      {"inf", kInf},
      {"-INF", -kInf},
      {"Infinity", kInf},
      {"infinit", kInf},
      {"infx", kInf},
      {"in", 0.0},
      {"nan", kNan},
      {"-NaN", -kNan},
      {"nan(123_abc)", kNan},
      {"nan(", kNan},
      {"na", 0.0},
      // Overflow, underflow and the subnormal range.
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"1e99999999999999999999", kInf},
      {"0e99999999999", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", kInf},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"2.4703282292062328e-324", 4.9406564584124654e-324},  // just above half the least
      {"2.4703282292062327e-324", 0.0},                      // just below it
      {"0x1p-1074", 0x1p-1074},
      {"0x1p-1075", 0.0},  // exactly half the least: to even
      {"0x1.0000000000001p-1075", 0x1p-1074},
      {"0x1p1024", kInf},
      {"0x1.fffffffffffff7ffffp1023", 0x1.fffffffffffffp1023},
      // Rounding that depends on digits far beyond the first seventeen.
      {"9007199254740993", 9007199254740992.0},  // halfway: to even
      {"9007199254740993." + std::string(1000, '0') + "1", 9007199254740994.0},
      {"0x20000000000001" + std::string(60, '0') + "1p-8", 0x1.0000000000001p289},
      // Long runs of digits, kept within bounded memory.
      {std::string(5000, '0') + "1.5", 1.5},
      {"0." + std::string(5000, '0') + "1e5001", 1.0},
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"1" + std::string(400, '0'), kInf},
  };
}

TEST(RealFieldTest, ReadsEveryFormAsAtofDoesInTheCLocale) {
  for (const auto& c : Cases()) {
    EXPECT_TRUE(SameDouble(Read(c.text), c.value)) << '"' << c.text.substr(0, 60) << '"';
    EXPECT_TRUE(SameDouble(ConvertReal(c.text), c.value)) << '"' << c.text.substr(0, 60) << '"';
  }
}

TEST(RealFieldTest, AgreesWithStrtodOnGeneratedTexts) {
  // The C library's own conversion in the C locale (the test program never
  // changes it here) is the reference.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  const char alphabet[] = "0123456789000999abcdefxXpPeE+-..infINFnaNtyI() \t_";
  test::NoiseSource random(20261223);
  for (int n = 0; n < 200000; ++n) {
    std::string text = random.Next() % 4 == 0 ? "0x" : "";
    const auto length = random.Next() % 24;
    for (std::uint64_t i = 0; i < length; ++i)
      text += alphabet[random.Next() % (sizeof alphabet - 1)];
    if (random.Next() % 40 == 0) {
      text += std::string(random.Next() % 900, "019"[random.Next() % 3]);
      text += random.Next() % 2 ? "e-" : "p+";
      text += std::to_string(random.Next() % 400);
    }
    ASSERT_TRUE(SameDouble(Read(text), std::strtod(text.c_str(), nullptr))) << '"' << text << '"';
  }
}

// A locale whose decimal separator is a comma, built for the test from the
// system's locale sources; empty when they are not installed.
std::string BuildCommaLocale(const test::TemporaryDirectory& directory) {
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + directory.Path().string() + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  ::setenv("LOCPATH", directory.Path().c_str(), 1);
  return "de_DE.UTF-8";
}

TEST(RealFieldTest, TheProcessLocaleChangesNothing) {
  test::TemporaryDirectory directory;
  const std::string locale = BuildCommaLocale(directory);
  if (locale.empty() || std::setlocale(LC_ALL, locale.c_str()) == nullptr) {
    ::unsetenv("LOCPATH");
    GTEST_SKIP() << "no de_DE locale sources (Debian package locales)";
  }
  // The C library now reads a comma as the decimal point ...
  const double libraryReads = std::strtod("2.5", nullptr);
  const double libraryComma = std::strtod("2,5", nullptr);
  // ... the configuration's reals do not.
  const double ours = ConvertReal("2.5");
  const double oursComma = ConvertReal("2,5");
  const double hex = ConvertReal("0x1.8p1");
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");

  EXPECT_EQ(libraryReads, 2.0);
  EXPECT_EQ(libraryComma, 2.5);
  EXPECT_EQ(ours, 2.5);
  EXPECT_EQ(oursComma, 2.0);
  EXPECT_EQ(hex, 3.0);
}

}  // namespace
}  // namespace tessaly
