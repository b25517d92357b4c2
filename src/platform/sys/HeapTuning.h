#pragma once

#include <malloc.h>

namespace solvane {

// Mesa's software rasteriser takes its per-frame bin memory from the C heap
// at every draw and frees it at the next clear. With glibc's default trim
// threshold the freed top of the heap goes back to the kernel at each clear
// and the next frame faults it in again, zero-filled, page by page: a slice
// view with a few hundred overlay lines then spends most of its frame there.
// Keep up to 64 MiB of freed heap and give only blocks from 32 MiB up (volumes,
// textures) mappings of their own, which still return at once when freed.
// Call first thing in main, before any thread starts.
inline void TuneHeapForRendering()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace solvane
