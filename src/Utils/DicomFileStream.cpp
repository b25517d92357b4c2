#include "Utils/DicomFileStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcistrmf.h>

#include "Utils/DicomElementParser.h"
#include "Utils/DicomLog.h"

namespace {

// Not one of DCMTK's own codes.
constexpr unsigned short kChangedFileCode = 0x0f51;

OFCondition Failure(const QString& why)
{
    return makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, why.toLocal8Bit().constData());
}

// Reads by offsets up to an end: the cursor, the skips and the putbacks.
class OffsetProducer : public DcmProducer
{
public:
    OFBool good() const override { return m_status.good(); }
    OFCondition status() const override { return m_status; }
    OFBool eos() override { return m_status.bad() || m_ended || m_pos >= m_end; }
    offile_off_t avail() override { return eos() ? 0 : m_end - m_pos; }
    offile_off_t skip(offile_off_t skiplen) override
    {
        const offile_off_t n = std::min(skiplen, avail());
        m_pos += n;
        Skipped();
        return n;
    }
    void putback(offile_off_t num) override
    {
        if (num > m_pos) {
            m_status = EC_PutbackFailed;
            return;
        }
        m_pos -= num;
        m_ended = false;
    }

protected:
    virtual void Skipped() {}

    OFCondition m_status = EC_Normal;
    offile_off_t m_pos = 0;
    offile_off_t m_end = 0;
    bool m_ended = false;  // cut short since it was opened
};

// Reads a file by offsets through its own descriptor.
class DescriptorProducer : public OffsetProducer
{
public:
    DescriptorProducer(const std::string& path, const solvane::FileStamp* expected, offile_off_t offset)
    {
        m_pos = offset;
        const QByteArray native = QByteArray::fromStdString(path);
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            m_status = makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, std::strerror(errno));
            return;
        }
        struct stat st;
        if (::fstat(m_fd, &st) != 0) {
            m_status = makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, std::strerror(errno));
            return;
        }
        const QString why = solvane::StampMismatch(st, expected ? *expected : solvane::FileStamp(), native);
        if (!why.isEmpty()) {
            m_status = Failure(why);
            return;
        }
        m_stamp = solvane::FileStamp::Of(st);
        m_end = offile_off_t(st.st_size);
    }
    ~DescriptorProducer() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorProducer(const DescriptorProducer&) = delete;
    DescriptorProducer& operator=(const DescriptorProducer&) = delete;

    offile_off_t read(void* buf, offile_off_t buflen) override
    {
        offile_off_t want = std::min(buflen, avail());
        offile_off_t got = 0;
        auto* out = static_cast<char*>(buf);
        while (got < want) {
            const ssize_t n = ::pread(m_fd, out + got, std::size_t(want - got), off_t(m_pos + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_status = makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, std::strerror(errno));
                break;
            }
            if (n == 0) {
                m_ended = true;  // cut short since it was opened
                break;
            }
            got += offile_off_t(n);
        }
        m_pos += got;
        return got;
    }

    const solvane::FileStamp& Stamp() const { return m_stamp; }

private:
    int m_fd = -1;
    solvane::FileStamp m_stamp;
};

class CheckedFileStream : public DcmInputStream
{
public:
    CheckedFileStream(const std::string& path, const solvane::FileStamp* expected, offile_off_t offset)
        : DcmInputStream(&m_producer), m_producer(path, expected, offset), m_path(path), m_offset(offset)
    {
    }
    DcmInputStreamFactory* newFactory() const override;
    const solvane::FileStamp& Stamp() const { return m_producer.Stamp(); }

private:
    DescriptorProducer m_producer;
    std::string m_path;
    offile_off_t m_offset;
};

// DCMTK's file factory, so that whatever asks it for the file name gets it,
// but whose streams check the file before they read.
class CheckedFileStreamFactory : public DcmInputFileStreamFactory
{
public:
    CheckedFileStreamFactory(const std::string& path, const solvane::FileStamp& stamp, offile_off_t offset)
        : DcmInputFileStreamFactory(OFFilename(path.c_str()), offset), m_path(path), m_stamp(stamp),
          m_offset(offset)
    {
    }
    DcmInputStream* create() const override { return new CheckedFileStream(m_path, &m_stamp, m_offset); }
    DcmInputStreamFactory* clone() const override { return new CheckedFileStreamFactory(*this); }

private:
    std::string m_path;
    solvane::FileStamp m_stamp;
    offile_off_t m_offset;
};

DcmInputStreamFactory* CheckedFileStream::newFactory() const
{
    // Behind a compression filter no offset in the file can be given;
    // DCMTK then keeps the values in memory.
    if (currentProducer() != &m_producer || !m_producer.Stamp().known)
        return nullptr;
    return new CheckedFileStreamFactory(m_path, m_producer.Stamp(), m_offset + tell());
}

// The bytes of an open file as its header is read, by offsets: the head of
// the file, read once and kept, and a window that moves to where the
// elements go on (past Pixel Data, the fragments of compressed frames).
// The nesting walk and DCMTK read the same bytes; values passed over by
// their lengths are never read.
class FileBytes : public DicomElementParser::Source
{
public:
    static constexpr std::size_t kChunk = 16 * 1024;

    FileBytes(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    const unsigned char* Bytes(std::uint64_t at, std::size_t n) override
    {
        if (at > m_size || n > m_size - at)
            return nullptr;
        if (at + n <= m_head.size())
            return m_head.data() + at;
        if (at >= m_at && at + n <= m_at + m_window.size())
            return m_window.data() + (at - m_at);
        if (m_head.empty() && at < kChunk) {
            if (!Fill(m_head, 0, std::max<std::uint64_t>(kChunk, at + n)))
                return nullptr;
            return at + n <= m_head.size() ? m_head.data() + at : nullptr;
        }
        if (!Fill(m_window, at, std::max<std::size_t>(kChunk, n)))
            return nullptr;
        m_at = at;
        return n <= m_window.size() ? m_window.data() : nullptr;
    }
    const QString& Error() const { return m_error; }

private:
    // Up to want bytes from at, fewer where the file ends.
    bool Fill(std::vector<unsigned char>& into, std::uint64_t at, std::uint64_t want)
    {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(want, m_size - at));
        into.resize(n);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(m_fd, into.data() + got, n - got, off_t(at + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                m_error = QString::fromLocal8Bit(std::strerror(errno));
            if (r <= 0)
                break;
            got += std::size_t(r);
        }
        into.resize(got);  // cut short since it was opened: the reads past it fail
        return true;
    }

    int m_fd;
    std::uint64_t m_size;
    std::vector<unsigned char> m_head, m_window;
    std::uint64_t m_at = 0;
    QString m_error;
};

// DCMTK's reads of the header, from the same bytes; it gets no byte past
// what the walk or the guard accounts for.
class HeaderProducer : public OffsetProducer
{
public:
    HeaderProducer(FileBytes& bytes, offile_off_t end, DicomReadGuard& guard) : m_bytes(bytes), m_guard(guard)
    {
        m_end = end;
    }

    offile_off_t read(void* buf, offile_off_t buflen) override
    {
        offile_off_t done = 0;
        auto* out = static_cast<unsigned char*>(buf);
        while (done < buflen && !eos()) {
            const std::size_t n = std::size_t(std::min<offile_off_t>(
                {buflen - done, avail(), offile_off_t(FileBytes::kChunk)}));
            const unsigned char* p = m_bytes.Bytes(std::uint64_t(m_pos), n);
            if (!p) {
                if (!m_bytes.Error().isEmpty())
                    m_status = Failure(m_bytes.Error());
                m_ended = true;
                break;
            }
            if (!m_guard.Pass(std::uint64_t(m_pos), p, n)) {
                m_status = Failure(m_guard.Hazard().isEmpty() ? m_guard.Damage() : m_guard.Hazard());
                break;
            }
            std::memcpy(out + done, p, n);
            m_pos += offile_off_t(n);
            done += offile_off_t(n);
        }
        return done;
    }

private:
    void Skipped() override { m_guard.Skipped(); }

    FileBytes& m_bytes;
    DicomReadGuard& m_guard;
};

class HeaderStream : public DcmInputStream
{
public:
    HeaderStream(FileBytes& bytes, offile_off_t end, DicomReadGuard& guard, const std::string& path,
                 const solvane::FileStamp& stamp)
        : DcmInputStream(&m_producer), m_producer(bytes, end, guard), m_guard(guard), m_path(path), m_stamp(stamp)
    {
    }
    OFCondition installCompressionFilter(E_StreamCompression filterType) override
    {
        const OFCondition c = DcmInputStream::installCompressionFilter(filterType);
        if (c.good())
            m_guard.Inflating();
        return c;
    }
    // Behind the inflater the guard sees the data set as DCMTK reads it.
    offile_off_t read(void* buf, offile_off_t buflen) override
    {
        if (currentProducer() == &m_producer)
            return DcmInputStream::read(buf, buflen);
        if (m_stopped)
            return 0;
        const std::uint64_t at = std::uint64_t(tell());
        const offile_off_t got = DcmInputStream::read(buf, buflen);
        if (got > 0 && !m_guard.PassInflated(at, static_cast<const unsigned char*>(buf), std::size_t(got))) {
            m_stopped = true;
            return 0;
        }
        return got;
    }
    OFBool good() const override { return !m_stopped && DcmInputStream::good(); }
    OFBool eos() override { return m_stopped || DcmInputStream::eos(); }
    offile_off_t avail() override { return m_stopped ? 0 : DcmInputStream::avail(); }
    DcmInputStreamFactory* newFactory() const override
    {
        // Behind a compression filter no offset in the file can be given;
        // DCMTK then keeps the values in memory.
        if (currentProducer() != &m_producer)
            return nullptr;
        return new CheckedFileStreamFactory(m_path, m_stamp, tell());
    }

private:
    HeaderProducer m_producer;
    DicomReadGuard& m_guard;
    bool m_stopped = false;
    std::string m_path;
    solvane::FileStamp m_stamp;
};

} // namespace

OFCondition LoadDicomFile(DcmFileFormat& ff, const std::string& path, Uint32 maxReadLength,
                          solvane::FileStamp* stamp, QString* hazard)
{
    if (path.empty())
        return EC_InvalidFilename;
    DicomLog::RouteDcmtkLog();
    const QString name = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    const auto refuse = [&](const QString& why) {
        if (hazard)
            *hazard = why;
        return Failure(why);
    };
    // Once, without blocking: a FIFO or a device put under a slice's name
    // is refused, never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, std::strerror(errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(QCoreApplication::translate("DicomElementParser", "%1 is not a regular file; it is not read.")
                          .arg(name));
    const solvane::FileStamp own = solvane::FileStamp::Of(st);
    if (stamp)
        *stamp = own;
    const std::uint64_t size = std::uint64_t(st.st_size);
    FileBytes bytes(fd, size);
    // The nesting walk reads the elements' headers only; where it cannot
    // follow them, the guard watches what DCMTK reads.
    const DicomNestingWalk walk = WalkDicomNesting(bytes, std::size_t(size), name);
    if (!walk.hazard.isEmpty())
        return refuse(walk.hazard);
    if (walk.deflated) {
        // Its items are counted as it inflates.
        const QString why = DicomDeflatedHazard(bytes, std::size_t(size), walk, name);
        if (!why.isEmpty())
            return refuse(why);
    }
    DicomReadGuard guard(walk, name);
    // Zeros a writer padded the file with after its image end the data set.
    const offile_off_t end = walk.padding ? offile_off_t(walk.followed) : offile_off_t(size);
    HeaderStream stream(bytes, end, guard, path, own);
    OFCondition c = ff.clear();
    if (c.bad())
        return c;
    const E_FileReadMode oldMode = ff.getReadMode();
    ff.setReadMode(ERM_autoDetect);
    ff.transferInit();
    c = ff.read(stream, EXS_Unknown, EGL_noChange, maxReadLength);
    ff.transferEnd();
    ff.setReadMode(oldMode);
    if (!guard.Hazard().isEmpty())
        return refuse(guard.Hazard());
    if (!guard.Damage().isEmpty())
        return Failure(guard.Damage());
    return c;
}
