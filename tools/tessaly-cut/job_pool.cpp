// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/job_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tessaly::cut {

void RunJobs(std::size_t count, std::size_t workers, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t number = next++; number < count; number = next++) {
      job(number);
    }
  };
  const std::size_t threadCount = std::min(workers, count);
  if (threadCount <= 1) {
    work();
    return;
  }
  std::vector<std::jthread> threads;
  threads.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i) {
    threads.emplace_back(work);
  }
}

}  // namespace tessaly::cut
