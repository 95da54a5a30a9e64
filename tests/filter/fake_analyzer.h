// SPDX-License-Identifier: MIT
// An analyzer that records every call the filter makes, for tests that
// count Init, buffers and finish passes. Its finish passes produce one
// programme record that says which pass it was and how many bytes the
// stream brought, so a test can tell one stream's results from another's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/ICutAnalyzer.h"

namespace tessaly::test {

struct AnalyzerJournal {
  std::vector<std::string> calls;  // "Init", "Process10", "Process11", "Finish10", ...
  std::uint32_t initRate = 0;
  std::int32_t initChannels = 0;
  std::int32_t initBits = 0;
  std::int64_t bytesThisStream = 0;
  std::int64_t bytesTotal = 0;
  int finishes = 0;
  int getResultsCalls = 0;
  std::vector<double> startOffsets;
  std::vector<std::string> fileNames;
  std::vector<std::pair<std::int32_t, std::uint32_t>> parameters;
  ResultList programme;
  ResultList commercial;
  bool destroyed = false;

  int Count(const std::string& call) const {
    int count = 0;
    for (const auto& made : calls) count += made == call ? 1 : 0;
    return count;
  }
};

class FakeAnalyzer final : public ICutAnalyzer {
 public:
  explicit FakeAnalyzer(std::shared_ptr<AnalyzerJournal> journal) : journal_(std::move(journal)) {}
  ~FakeAnalyzer() override { journal_->destroyed = true; }

  std::int32_t ProcessBuffer10(const void*, std::int64_t byteCount) override {
    return Process("Process10", byteCount);
  }
  std::int32_t ProcessBuffer11(const void*, std::int64_t byteCount) override {
    return Process("Process11", byteCount);
  }
  std::int32_t Init(std::uint32_t sampleRate, std::int32_t channels,
                    std::int32_t bitsPerSample) override {
    journal_->calls.push_back("Init");
    journal_->initRate = sampleRate;
    journal_->initChannels = channels;
    journal_->initBits = bitsPerSample;
    journal_->bytesThisStream = 0;
    return 0;
  }
  std::int32_t Reset() override {
    journal_->calls.push_back("Reset");
    return 0;
  }
  void Finish10() override { Finish("Finish10"); }
  void Finish11() override { Finish("Finish11"); }
  const std::vector<std::int32_t>& GetChannelStates() const override { return states_; }
  std::int32_t GetChannelState() const override { return -1; }
  std::int32_t SetParameter(std::int32_t id, std::uint32_t value) override {
    journal_->parameters.emplace_back(id, value);
    if (id == 10 && (value == 10 || value == 11)) mode_ = static_cast<std::int32_t>(value);
    return 0;
  }
  std::int32_t GetParameter(std::int32_t id, std::int32_t* value) const override {
    *value = id == 10 ? mode_ : 0;
    return 0;
  }
  std::int32_t GetResults(ResultList& first, ResultList& second) const override {
    ++journal_->getResultsCalls;
    first = journal_->programme;
    second = journal_->commercial;
    return 0;
  }
  void SetStartOffset(double seconds) override { journal_->startOffsets.push_back(seconds); }
  std::int32_t SetFileName(const char* name) override {
    journal_->fileNames.emplace_back(name);
    return 206;  // as for a name it refuses; the filter must not pass this on
  }

 private:
  std::int32_t Process(const char* call, std::int64_t byteCount) {
    journal_->calls.push_back(call);
    journal_->bytesThisStream += byteCount;
    journal_->bytesTotal += byteCount;
    return 0;
  }
  void Finish(const char* call) {
    journal_->calls.push_back(call);
    ++journal_->finishes;
    const double pass = journal_->finishes;
    const double bytes = static_cast<double>(journal_->bytesThisStream);
    journal_->programme = {ResultRecord{pass, bytes, bytes - pass, 0, 0}};
    journal_->commercial.clear();
  }

  std::shared_ptr<AnalyzerJournal> journal_;
  std::vector<std::int32_t> states_;
  std::int32_t mode_ = 10;
};

}  // namespace tessaly::test
