/*
 * Sets two process-wide glibc malloc thresholds.
 */
#include "app/PictureMemory.h"

#include <malloc.h>

namespace quelmora::app {

void keepPictureBuffersForReuse() {
    constexpr int largestReusedBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largestReusedBlock);
    // At 64 MB, one freed 32 MB block alone triggers no trim.
    mallopt(M_TRIM_THRESHOLD, 2 * largestReusedBlock);
}

} // namespace quelmora::app
