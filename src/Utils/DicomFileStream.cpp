#include "Utils/DicomFileStream.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcistrmf.h>

namespace {

// Not one of DCMTK's own codes.
constexpr unsigned short kChangedFileCode = 0x0f51;

OFCondition Failure(const QString& why)
{
    return makeOFCondition(OFM_dcmdata, kChangedFileCode, OF_error, why.toLocal8Bit().constData());
}

// Reads a file by offsets through its own descriptor.
class DescriptorProducer : public DcmProducer
{
public:
    DescriptorProducer(const std::string& path, const solvane::FileStamp* expected, offile_off_t offset)
        : m_pos(offset)
    {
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
        m_size = offile_off_t(st.st_size);
    }
    ~DescriptorProducer() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorProducer(const DescriptorProducer&) = delete;
    DescriptorProducer& operator=(const DescriptorProducer&) = delete;

    OFBool good() const override { return m_status.good(); }
    OFCondition status() const override { return m_status; }
    OFBool eos() override { return m_status.bad() || m_ended || m_pos >= m_size; }
    offile_off_t avail() override { return eos() ? 0 : m_size - m_pos; }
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
    offile_off_t skip(offile_off_t skiplen) override
    {
        const offile_off_t n = std::min(skiplen, avail());
        m_pos += n;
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

    const solvane::FileStamp& Stamp() const { return m_stamp; }

private:
    int m_fd = -1;
    OFCondition m_status = EC_Normal;
    offile_off_t m_pos = 0;
    offile_off_t m_size = 0;
    bool m_ended = false;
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

} // namespace

OFCondition LoadDicomFile(DcmFileFormat& ff, const std::string& path, Uint32 maxReadLength,
                          solvane::FileStamp* stamp)
{
    if (path.empty())
        return EC_InvalidFilename;
    CheckedFileStream stream(path, nullptr, 0);
    OFCondition c = stream.status();
    if (c.bad())
        return c;
    if (stamp)
        *stamp = stream.Stamp();
    c = ff.clear();
    if (c.bad())
        return c;
    const E_FileReadMode oldMode = ff.getReadMode();
    ff.setReadMode(ERM_autoDetect);
    ff.transferInit();
    c = ff.read(stream, EXS_Unknown, EGL_noChange, maxReadLength);
    ff.transferEnd();
    ff.setReadMode(oldMode);
    return c;
}
