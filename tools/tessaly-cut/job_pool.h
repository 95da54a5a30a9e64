// SPDX-License-Identifier: MIT
// Runs numbered jobs on a few threads.
#pragma once

#include <cstddef>
#include <functional>

namespace tessaly::cut {

// Calls `job` once for every number below `count`, taken in rising order by
// up to `workers` threads (on the calling thread alone when at most one is
// needed); returns when every call has returned. `job` must not throw.
void RunJobs(std::size_t count, std::size_t workers, const std::function<void(std::size_t)>& job);

}  // namespace tessaly::cut
