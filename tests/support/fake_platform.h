// SPDX-License-Identifier: MIT
// A platform whose component directory, host name and machine-wide settings
// a test chooses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace tessaly::test {

class FakePlatform final : public platform::Platform {
 public:
  struct State {
    std::optional<std::string> componentDirectory;
    std::optional<std::string> hostBaseName = "recorder";
    std::map<std::pair<std::string, std::string>, std::uint32_t> dwords;
  };

  // Tests keep the returned state and change it while the analyzer runs.
  static std::pair<std::shared_ptr<FakePlatform>, std::shared_ptr<State>> Make() {
    auto state = std::make_shared<State>();
    return {std::make_shared<FakePlatform>(state), state};
  }

  explicit FakePlatform(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::optional<std::string> ComponentDirectory(platform::ModuleHandle) const override {
    return state_->componentDirectory;
  }
  std::optional<std::string> HostBaseName() const override { return state_->hostBaseName; }
  std::optional<std::uint32_t> ReadMachineDword(std::string_view keyPath,
                                                std::string_view valueName) const override {
    const auto found = state_->dwords.find({std::string(keyPath), std::string(valueName)});
    if (found == state_->dwords.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tessaly::test
