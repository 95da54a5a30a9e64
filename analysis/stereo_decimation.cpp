// SPDX-License-Identifier: MIT
#include "analysis/stereo_decimation.h"

namespace tessaly {

DecimateStereoFunction DecimateStereoFor(InstructionSet set) {
#if defined(TESSALY_X86_KERNELS)
  if (Includes(set, InstructionSet::kAvx512)) return &DecimateStereoAvx512;
  if (Includes(set, InstructionSet::kAvx2)) return &DecimateStereoAvx2;
#else
  (void)set;
#endif
  return &DecimateStereo;
}

}  // namespace tessaly
