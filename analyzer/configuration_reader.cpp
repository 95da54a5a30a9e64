// SPDX-License-Identifier: MIT
#include "analyzer/configuration_reader.h"

namespace tessaly {
namespace {

constexpr std::int32_t kKeyDeclaredCount = 1001;
constexpr std::int32_t kKeyProfile = 1002;

// Fields of a line are counted up to this, one more than any key uses.
constexpr std::size_t kFieldsCounted = 6;

// How many fields follow the key; 0 for keys without an effect.
std::size_t FieldsOfKey(std::int32_t key) {
  switch (key) {
    case kKeyProfile:
      return 4;
    case kKeyDeclaredCount:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
    case 1007:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

ConfigurationReader::ConfigurationReader(std::vector<ProfileEntry>& profiles,
                                         ConfigurationValues& values)
    : profiles_(profiles), values_(values) {}

void ConfigurationReader::Feed(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      carriageReturnPending_ = false;
      EndLine();
      continue;
    }
    if (carriageReturnPending_) {
      carriageReturnPending_ = false;
      Take('\r');  // not before a line feed: an ordinary character
    }
    if (c == '\r') {
      carriageReturnPending_ = true;
    } else {
      Take(c);
    }
  }
}

bool ConfigurationReader::Finish() {
  if (carriageReturnPending_) {
    carriageReturnPending_ = false;
    Take('\r');
  }
  EndLine();
  return readCount_ == declaredCount_ && readCount_ >= 1;
}

void ConfigurationReader::Take(char c) {
  if (lineCut_) return;
  if (c == '\0') {
    lineCut_ = true;
    EndField();
    return;
  }
  if (c == ',') {
    EndField();
    return;
  }
  if (!inField_) {
    inField_ = true;
    if (fields_ < kFieldsCounted) ++fields_;
    integer_ = IntegerField{};
    real_ = RealField{};
  }
  // Field 0 is the key, field 1 an integer for every key, fields 2 to 4 the
  // reals of a profile line; fields past what the key uses are skipped.
  const std::size_t field = fields_ - 1;
  if (field == 0 || (field == 1 && fieldsNeeded_ >= 1)) {
    integer_.Add(c);
  } else if (field >= 2 && field <= fieldsNeeded_) {
    real_.Add(c);
  }
}

void ConfigurationReader::EndField() {
  if (!inField_) return;
  inField_ = false;
  const std::size_t field = fields_ - 1;
  if (field == 0) {
    key_ = integer_.Value();
    fieldsNeeded_ = FieldsOfKey(key_);
  } else if (field == 1 && fieldsNeeded_ >= 1) {
    integerValue_ = integer_.Value();
  } else if (field >= 2 && field <= fieldsNeeded_) {
    reals_[field - 2] = real_.Value();
  }
}

void ConfigurationReader::EndLine() {
  EndField();
  // A line without its key's fields has no effect.
  const bool complete = fields_ >= 1 && fieldsNeeded_ > 0 && fields_ >= fieldsNeeded_ + 1;
  if (complete) {
    switch (key_) {
      case kKeyDeclaredCount:
        declaredCount_ = integerValue_;
        break;
      case kKeyProfile:
        profiles_.push_back({integerValue_, reals_[0], reals_[1], reals_[2]});
        ++readCount_;
        break;
      case 1003:
        values_.scoreWeightA = integerValue_;
        break;
      case 1004:
        values_.scoreWeightB = integerValue_;
        break;
      case 1005:
        values_.lengthLimit15 = integerValue_;
        break;
      case 1006:
        values_.lengthLimit16 = integerValue_;
        break;
      case 1007:
        values_.lengthLimitOverride = integerValue_;
        break;
    }
  }
  lineCut_ = false;
  inField_ = false;
  fields_ = 0;
  fieldsNeeded_ = 0;
  key_ = 0;
}

}  // namespace tessaly
