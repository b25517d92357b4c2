#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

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

// A fresh block of a volume is first touched by several threads at once, and
// on 4 KiB pages every touch is a fault: on virtual machines faulting in a
// study's 200 MiB costs more than reading its files. Advice to back the
// block's whole 2 MiB pages with transparent huge pages (where the system
// grants them on advice) makes the faults 512 times fewer. Call before the
// first touch; the advice changes no content and a refusal changes nothing.
inline void AdviseHugePages(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kHuge - 1) / kHuge * kHuge;
    const std::uintptr_t last = (begin + bytes) / kHuge * kHuge;
    if (block && last > first)
        madvise(reinterpret_cast<void*>(first), std::size_t(last - first), MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace solvane
