// SPDX-License-Identifier: MIT
// What a step of the tool hands back when it can fail: its value, or the one
// line that says why there is none. A failure always carries its reason.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessaly::cut {

template <typename T>
struct [[nodiscard]] Result {
  std::optional<T> value;
  std::string error;  // empty whenever there is a value

  static Result Failure(std::string reason) { return Result{std::nullopt, std::move(reason)}; }
  static Result Success(T made) { return Result{std::move(made), {}}; }

  explicit operator bool() const { return value.has_value(); }
};

// The value of a step that yields nothing but success.
struct Done {
  bool operator==(const Done&) const = default;
};
using Outcome = Result<Done>;

inline Outcome Succeeded() {
  return Outcome::Success(Done{});
}

}  // namespace tessaly::cut
