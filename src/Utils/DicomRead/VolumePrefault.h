#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace solvane::dicomread {

// Raw buffer of a read: typed so the volume can adopt it without a copy.
// Left uninitialised: the decoding threads touch their own slices.
struct RawBuffer
{
    std::unique_ptr<unsigned char[]> u8;
    std::unique_ptr<unsigned short[]> u16;
    std::unique_ptr<unsigned int[]> u32;

    unsigned char* Allocate(int bytesPerVoxel, std::size_t count);
    unsigned char* Data() const;
};

// The volume's pages first touched while the headers are read. The kernel
// zeroes every page it hands out; left to the decoding threads, all of them
// touching fresh pages at once, that zeroing took longer than the decoding,
// while spread over the header reads it overlaps their parsing. A buffer
// for as many slices as files of the first image size read is reserved, but
// pages are touched only up to the pixel bytes of the image files read so
// far, and never more than eight times their bytes on disk: a header that
// claims a huge image costs nothing. The volume takes the buffer when the
// series fits it; its pages past the volume go back at once.
// Only the buffer's whole 2 MiB blocks get huge pages; its two ends, small
// pages by the hundred, are touched first, while the parsing hides them (the
// last end taken last held the header pass up by a millisecond and more).
class VolumePrefault
{
public:
    static constexpr std::size_t kChunk = std::size_t(2) << 20;

    VolumePrefault(std::size_t files, quint64 freeBytes) : m_files(files), m_free(freeBytes) {}

    // A file of one frame of rows x cols voxels of bytesPerVoxel whose
    // pixel data holds it; fileBytes its size on disk. Any thread.
    void Add(int bytesPerVoxel, int rows, int cols, quint64 fileBytes);

    // The buffer into raw when it holds count voxels of bytesPerVoxel.
    bool Take(int bytesPerVoxel, std::size_t count, RawBuffer& raw);

private:
    // Pieces in the order they are touched, none over kChunk bytes: the
    // small-page ends, then the huge pages.
    void Piece(std::size_t i, std::size_t& from, std::size_t& bytes) const;

    // Pieces up to what is owed, each by the thread that claims it.
    void Touch();

    const std::size_t m_files;
    const quint64 m_free;
    std::mutex m_mutex;
    bool m_started = false;
    RawBuffer m_raw;
    unsigned char* m_base = nullptr;
    int m_bpv = 0;
    std::size_t m_frame = 0, m_capacity = 0;
    // Offsets of the first and past the last whole 2 MiB block; pieces in all.
    std::size_t m_hugeBegin = 0, m_hugeEnd = 0, m_pieces = 0;
    quint64 m_owed = 0, m_onDisk = 0;
    std::atomic<std::size_t> m_next{0};
};

} // namespace solvane::dicomread
