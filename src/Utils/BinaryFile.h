#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

// Reads a whole file into memory in one request, then hands its contents out
// as typed items in file order (binary STL meshes, the tokenizer's bytes).
// A caller's buffer can be presented the same way. A handle mode reads and
// writes straight through an open file.
class BinaryFile
{
public:
    BinaryFile() = default;
    // Handle mode on an existing file, positioned at offset.
    BinaryFile(const QString& path, bool handleMode, qint64 offset = 0);
    ~BinaryFile() { Close(); }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    void SetPath(const char* path); // local 8-bit encoding
    void SetPath(const QString& path) { m_path = path; }
    const QString& GetPath() const { return m_path; }

    // Loads the whole file; false (object unchanged) when it cannot be opened
    // or read whole.
    bool LoadToMemory();
    // Presents the caller's buffer; nothing is copied and Close never frees it.
    void AttachBuffer(void* data, unsigned size);

    // Copies count items of sizeof(T) bytes each, as they lie in the data.
    // Returns count * sizeof(T), or 0 (end-of-data flag set) when an item
    // does not fit in what remains; items before it stay delivered.
    template <typename T>
    std::uint64_t Read(T* items, int count);

    bool AtEnd() const;
    unsigned GetSize() const { return m_size; }
    void Close();

    // Pointer to the next unread byte, or null when the data is used up.
    const char* GetCursor() const;

    // Handle mode.
    bool OpenRead();
    bool OpenAlways();
    bool Create();
    // Into an attached buffer at the cursor (as much as fits), else to the file.
    std::uint64_t Write(const void* bytes, std::uint64_t count);
    // The first count bytes of the attached buffer to the file.
    std::uint64_t WriteBuffer(std::uint64_t count);
    std::uint64_t ReadBytes(void* out, std::uint64_t count);
    bool Seek(qint64 offset);
    qint64 Tell() const;
    bool Skip(qint64 count);
    bool SkipBack(qint64 count);
    bool Rewind() { return Seek(0); }

private:
    std::uint64_t readMemory(void* out, std::size_t itemSize, int count);
    std::uint64_t readHandle(void* out, std::uint64_t bytes);
    bool openHandle(QIODevice::OpenMode mode, bool mustExist);

    QString m_path;
    std::unique_ptr<QFile> m_handle;
    bool m_endOfData = false;
    unsigned m_size = 0;
    std::unique_ptr<char[]> m_owned;
    char* m_start = nullptr;
    qint64 m_cursor = 0;   // offset of the next byte
    qint64 m_end = 0;      // a loaded file: offset of its last byte; an attached buffer: its size
    qint64 m_dataSize = 0; // bytes that may be delivered
    bool m_callerBuffer = false;
    bool m_memoryMode = true;
    bool m_handleMode = false;
};

template <typename T>
std::uint64_t BinaryFile::Read(T* items, int count)
{
    if (m_handleMode)
        return readHandle(items, std::uint64_t(count) * sizeof(T));
    return readMemory(items, sizeof(T), count);
}
