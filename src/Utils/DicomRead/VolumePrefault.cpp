/*
 * Reserves a voxel buffer from the first image reported and writes to its pages from the threads
 * that report images. Add raises the number of bytes owed under the mutex, then Touch lets each
 * calling thread claim pieces through an atomic counter until the owed bytes are covered. Take
 * hands the buffer over without locking, so every Add must have returned by then.
 */
#include "Utils/DicomRead/VolumePrefault.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/sys/HeapTuning.h"

namespace solvane::dicomread {

unsigned char* RawBuffer::Allocate(int bytesPerVoxel, std::size_t count)
{
    unsigned char* p = nullptr;
    switch (bytesPerVoxel) {
    case 1: u8.reset(new (std::nothrow) unsigned char[count]); p = u8.get(); break;
    case 2: u16.reset(new (std::nothrow) unsigned short[count]);
        p = reinterpret_cast<unsigned char*>(u16.get());
        break;
    case 4: u32.reset(new (std::nothrow) unsigned int[count]);
        p = reinterpret_cast<unsigned char*>(u32.get());
        break;
    default: return nullptr;
    }
    // The decoding threads first touch it all at once.
    solvane::AdviseHugePages(p, count * std::size_t(bytesPerVoxel));
    return p;
}

// Looks for a held array from the narrowest type up; null when nothing was allocated.
unsigned char* RawBuffer::Data() const
{
    if (u8)
        return u8.get();
    if (u16)
        return reinterpret_cast<unsigned char*>(u16.get());
    return reinterpret_cast<unsigned char*>(u32.get());
}

void VolumePrefault::Add(int bytesPerVoxel, int rows, int cols, quint64 fileBytes)
{
    const std::size_t frame = std::size_t(rows) * std::size_t(cols);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            // Set before the checks, so a refused or failed reservation is final and later files
            // do not retry it.
            m_started = true;
            const quint64 bytes = quint64(frame) * quint64(bytesPerVoxel) * quint64(m_files);
            // Only what fits the memory free now, as the read would check.
            if (frame == 0 || (m_free > 0 && bytes > m_free / 2) || bytes > (quint64(1) << 40))
                return;
            m_base = m_raw.Allocate(bytesPerVoxel, frame * m_files);
            if (!m_base)
                return;
            m_bpv = bytesPerVoxel;
            m_frame = frame;
            m_capacity = std::size_t(bytes);
            const auto base = reinterpret_cast<std::uintptr_t>(m_base);
            // With a base 16 bytes past a 2 MiB boundary and 5 MiB of capacity, the whole block
            // runs from 2 MiB - 16 to 4 MiB - 16, which makes three pieces: head, tail and one
            // block.
            m_hugeBegin = std::min(std::size_t((base + kChunk - 1) / kChunk * kChunk - base), m_capacity);
            m_hugeEnd = std::max(std::size_t((base + m_capacity) / kChunk * kChunk - base), m_hugeBegin);
            m_pieces = (m_hugeBegin > 0 ? 1 : 0) + (m_hugeEnd < m_capacity ? 1 : 0)
                + (m_hugeEnd - m_hugeBegin) / kChunk;
        }
        if (!m_base || bytesPerVoxel != m_bpv || frame != m_frame)
            return;
        // A 512 x 512 image of 2-byte voxels adds 524288 bytes, but a first file of 40000 bytes
        // limits the total to 320000.
        m_owed = std::min<quint64>({m_owed + frame * std::size_t(bytesPerVoxel), quint64(m_capacity),
                                    m_onDisk * 8 + fileBytes * 8});
        m_onDisk += fileBytes;
    }
    // Called after the lock is released, because Touch locks the same mutex.
    Touch();
}

bool VolumePrefault::Take(int bytesPerVoxel, std::size_t count, RawBuffer& raw)
{
    if (!m_base || bytesPerVoxel != m_bpv || count * std::size_t(bytesPerVoxel) > m_capacity)
        return false;
    // The pages past the volume that the buffer holds whole go back to
    // the system (a page it shares holds the heap's other blocks).
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(m_base);
    // Start rounds up and end rounds down, so no page holding voxels or foreign heap data is
    // dropped.
    const auto begin = (base + count * std::size_t(bytesPerVoxel) + page - 1) / page * page;
    const auto end = (base + m_capacity) / page * page;
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    raw = std::move(m_raw);
    // Makes a second Take fail and a later Add return early.
    m_base = nullptr;
    return true;
}

void VolumePrefault::Piece(std::size_t i, std::size_t& from, std::size_t& bytes) const
{
    if (m_hugeBegin > 0) {
        if (i == 0) {
            from = 0;
            bytes = m_hugeBegin;
            return;
        }
        --i;
    }
    if (m_hugeEnd < m_capacity) {
        if (i == 0) {
            from = m_hugeEnd;
            bytes = m_capacity - m_hugeEnd;
            return;
        }
        --i;
    }
    // With both ends present, index 2 is the first whole block.
    from = m_hugeBegin + i * kChunk;
    bytes = kChunk;
}

void VolumePrefault::Touch()
{
    for (;;) {
        std::size_t piece = m_next.load();
        std::size_t owed = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            owed = std::size_t(m_owed);
        }
        if (piece >= m_pieces || piece * kChunk >= owed)
            return;
        // A failed exchange claims nothing; the loop reloads the counter and the owed bytes.
        if (!m_next.compare_exchange_weak(piece, piece + 1))
            continue;
        std::size_t from = 0, bytes = 0;
        Piece(piece, from, bytes);
        volatile unsigned char* p = m_base + from;
        // One write faults in a 4096-byte page, and volatile keeps the compiler from dropping it.
        // It overwrites data, so it must precede decoding.
        for (std::size_t i = 0; i < bytes; i += 4096)
            p[i] = 0;
    }
}

} // namespace solvane::dicomread
