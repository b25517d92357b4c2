/*
 * Reads and writes bytes at a moving position, either in a block of memory or in an open file;
 * m_handleMode decides which one the read and seek calls use. LoadToMemory fills a block the
 * object owns, while AttachBuffer borrows the caller's. Loading or opening goes through Close,
 * which drops the former source, so a buffer meant for WriteBuffer must be attached after the file
 * is opened.
 */
#include "Utils/BinaryFile.h"
#include "Utils/FileRead.h"

#include <QFileInfo>
#include <algorithm>
#include <new>

BinaryFile::BinaryFile(const QString& path, bool handleMode, qint64 offset)
    : m_path(path)
{
    // Neither a failed open nor a refused offset is reported from here.
    if (handleMode && OpenRead())
        Seek(offset);
}

void BinaryFile::SetPath(const char* path)
{
    m_path = path ? QString::fromLocal8Bit(path) : QString();
}

bool BinaryFile::LoadToMemory()
{
    QFile file;
    if (!solvane::OpenForReading(file, m_path))
        return false;
    const qint64 size = file.size();
    if (size < 0 || size > qint64(UINT32_MAX))
        return false;
    // The extra byte keeps the block non-empty for an empty file. It is not initialised, so the
    // data must not be taken for a terminated string.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size) + 1]);
    if (!buffer)
        return false;
    qint64 got = 0;
    // A read may deliver less than asked, so it repeats until the whole size is in; an error or an
    // early end gives up.
    while (got < size) {
        const qint64 n = file.read(buffer.get() + got, size - got);
        if (n <= 0)
            return false;
        got += n;
    }
    file.close();

    // The former source is dropped only now, so a failed load leaves the object as it was.
    Close();
    m_owned = std::move(buffer);
    m_start = m_owned.get();
    m_size = unsigned(size);
    m_dataSize = size;
    m_cursor = 0;
    m_end = size - 1; // the last byte, not one past it
    m_memoryMode = true;
    return true;
}

// The caller keeps ownership and must keep the block alive while it is in use. An open file stays
// open, which is what lets WriteBuffer send this block to it.
void BinaryFile::AttachBuffer(void* data, unsigned size)
{
    m_owned.reset();
    m_start = static_cast<char*>(data);
    m_cursor = 0;
    // Here the end is one past the last byte, unlike after LoadToMemory. For 10 bytes AtEnd turns
    // true at position 10, for a loaded file of 10 at position 9.
    m_end = size;
    m_dataSize = size;
    m_callerBuffer = true;
    m_endOfData = false;
}

// Copies whole items and returns 0 if one does not fit, though earlier items are already copied
// and the position has moved. Three items of 4 bytes from 10 bytes copy two, stop at position 8
// and return 0.
std::uint64_t BinaryFile::readMemory(void* out, std::size_t itemSize, int count)
{
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i) {
        if (m_cursor > m_end || m_dataSize - m_cursor < qint64(itemSize)) {
            m_endOfData = true;
            return 0;
        }
        std::memcpy(dst + std::size_t(i) * itemSize, m_start + m_cursor, itemSize);
        m_cursor += qint64(itemSize);
    }
    return std::uint64_t(count) * itemSize;
}

std::uint64_t BinaryFile::readHandle(void* out, std::uint64_t bytes)
{
    if (!m_handle)
        return 0;
    const qint64 n = m_handle->read(static_cast<char*>(out), qint64(bytes));
    // A read that ends exactly at the end of the file sets the flag as well, not just a short one.
    m_endOfData = n < qint64(bytes) || m_handle->atEnd();
    return n > 0 ? std::uint64_t(n) : 0;
}

bool BinaryFile::AtEnd() const
{
    if (m_handleMode)
        return m_endOfData || !m_handle || m_handle->atEnd();
    return m_endOfData || m_cursor >= m_end;
}

const char* BinaryFile::GetCursor() const
{
    if (!m_start || m_cursor >= m_dataSize)
        return nullptr;
    return m_start + m_cursor;
}

// Returns to the idle state, which counts as memory mode without data. The path is kept, so the
// same file can be opened again.
void BinaryFile::Close()
{
    m_owned.reset();
    if (m_handle)
        m_handle->close();
    m_handle.reset();
    m_endOfData = false;
    m_size = 0;
    m_start = nullptr;
    m_cursor = 0;
    m_end = 0;
    m_dataSize = 0;
    m_callerBuffer = false;
    m_memoryMode = true;
    m_handleMode = false;
}

bool BinaryFile::openHandle(QIODevice::OpenMode mode, bool mustExist)
{
    if (mustExist && !QFileInfo(m_path).isFile())
        return false;
    // The new file is opened before the old source is closed, so a failure leaves the current one
    // usable.
    auto file = std::make_unique<QFile>(m_path);
    // A file only read is opened the one checked way; one written may be
    // created, and opened for writing never waits.
    if (mode == QIODevice::ReadOnly ? !solvane::OpenForReading(*file, m_path) : !file->open(mode))
        return false;
    const QString path = m_path;
    Close();
    m_path = path;
    m_size = unsigned(file->size());
    m_handle = std::move(file);
    m_handleMode = true;
    m_memoryMode = false;
    return true;
}

bool BinaryFile::OpenRead() { return openHandle(QIODevice::ReadOnly, true); }
bool BinaryFile::OpenAlways() { return openHandle(QIODevice::ReadWrite, false); }
bool BinaryFile::Create() { return openHandle(QIODevice::ReadWrite | QIODevice::Truncate, false); }

std::uint64_t BinaryFile::Write(const void* bytes, std::uint64_t count)
{
    // A caller's buffer takes precedence over an open file. The count is cut to the room left: 5
    // bytes at position 8 of a 10-byte buffer store 2 and return 2.
    if (m_callerBuffer && m_start) {
        const std::uint64_t room = m_cursor < m_dataSize ? std::uint64_t(m_dataSize - m_cursor) : 0;
        const std::uint64_t n = count < room ? count : room;
        std::memcpy(m_start + m_cursor, bytes, n);
        m_cursor += qint64(n);
        return n;
    }
    if (!m_handle)
        return 0;
    const qint64 n = m_handle->write(static_cast<const char*>(bytes), qint64(count));
    return n > 0 ? std::uint64_t(n) : 0;
}

// Writes from the start of the block, wherever the position stands, and leaves that position
// alone.
std::uint64_t BinaryFile::WriteBuffer(std::uint64_t count)
{
    if (!m_handle || !m_start)
        return 0;
    if (count > std::uint64_t(m_dataSize))
        count = std::uint64_t(m_dataSize);
    const qint64 n = m_handle->write(m_start, qint64(count));
    return n > 0 ? std::uint64_t(n) : 0;
}

std::uint64_t BinaryFile::ReadBytes(void* out, std::uint64_t count)
{
    if (m_handleMode)
        return readHandle(out, count);
    const qint64 left = m_start ? m_dataSize - m_cursor : 0;
    // Unlike readMemory, this hands out what is left: asking for 8 with 3 remaining gives 3 and
    // sets the end flag.
    const std::uint64_t n = left > 0 ? std::min<std::uint64_t>(count, std::uint64_t(left)) : 0;
    if (n)
        std::memcpy(out, m_start + m_cursor, n);
    m_cursor += qint64(n);
    m_endOfData = n < count;
    return n;
}

bool BinaryFile::Seek(qint64 offset)
{
    if (offset < 0)
        return false;
    if (m_handleMode)
        return m_handle && m_handle->seek(offset);
    // The offset just past the last byte is allowed in memory; a file follows its own seek rules.
    if (offset > m_dataSize)
        return false;
    m_cursor = offset;
    m_endOfData = false;
    return true;
}

qint64 BinaryFile::Tell() const
{
    if (m_handleMode)
        return m_handle ? m_handle->pos() : -1;
    return m_cursor;
}

// A target before the start is refused and the position stays: at 3, SkipBack(5) asks for -2 and
// returns false.
bool BinaryFile::Skip(qint64 count) { return Seek(Tell() + count); }
bool BinaryFile::SkipBack(qint64 count) { return Seek(Tell() - count); }
