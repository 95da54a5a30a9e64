// SPDX-License-Identifier: MIT
// A step's Result checked in a test: when it failed, the assertion's message
// is the step's own reason.
#pragma once

#include <gtest/gtest.h>

#include "tools/result/result.h"

namespace tessaly::test {

template <typename T>
::testing::AssertionResult Passed(const cut::Result<T>& result) {
  if (result) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << result.error;
}

}  // namespace tessaly::test
