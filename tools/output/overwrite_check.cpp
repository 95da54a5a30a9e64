// SPDX-License-Identifier: MIT
#include "tools/output/overwrite_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace tessaly::cut {
namespace {

struct FileIdentity {
  dev_t device;
  ino_t inode;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> IdentityOf(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> IdentityOfFile(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return IdentityOf(status);
}

std::optional<FileIdentity> IdentityOfInput(const std::string& name) {
  struct stat status {};
  if (name == kStandardInputName) {
    if (::fstat(STDIN_FILENO, &status) != 0) {
      return std::nullopt;
    }
    return IdentityOf(status);
  }
  return IdentityOfFile(name);
}

std::string ShownInput(const std::string& input) {
  return input == kStandardInputName ? "standard input" : input;
}

}  // namespace

Outcome CheckNoOutputIsAnInput(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs,
                               bool resultsOnStandardOutput) {
  std::vector<std::optional<FileIdentity>> inputIdentities;
  inputIdentities.reserve(inputs.size());
  for (const std::string& input : inputs) {
    inputIdentities.push_back(IdentityOfInput(input));
  }
  const auto inputMatching = [&](const FileIdentity& identity) -> const std::string* {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (inputIdentities[i] == identity) {
        return &inputs[i];
      }
    }
    return nullptr;
  };
  for (const std::string& output : outputs) {
    if (const auto identity = IdentityOfFile(output)) {
      if (const std::string* input = inputMatching(*identity)) {
        return Outcome::Failure("refusing to write " + output + ": it is the input " +
                                ShownInput(*input));
      }
    }
  }
  struct stat status {};
  if (resultsOnStandardOutput && ::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    if (const std::string* input = inputMatching(*IdentityOf(status))) {
      return Outcome::Failure("refusing to write the results to standard output: it is the input " +
                              ShownInput(*input));
    }
  }
  return Succeeded();
}

}  // namespace tessaly::cut
