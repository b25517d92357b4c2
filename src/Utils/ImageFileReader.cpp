#include "Utils/ImageFileReader.h"
#include "Utils/FileRead.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Decoders of these formats show what they got of a cut-off file, grey or
// black below: the file's own end tells whether it is whole.
bool CutOff(const QByteArray& bytes, const QByteArray& format)
{
    if (format == "jpeg" || format == "jpg") {
        // The picture's data ends with EOI after its last scan; inside a
        // scan 0xFF is always escaped, so neither marker can appear there.
        const int scan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
        return scan < 0 || bytes.indexOf(QByteArray("\xFF\xD9", 2), scan + 2) < 0;
    }
    if (format == "bmp" && bytes.size() >= 6) {
        // The header's file size, where the writer set it.
        const quint32 size = quint32(quint8(bytes[2])) | quint32(quint8(bytes[3])) << 8
            | quint32(quint8(bytes[4])) << 16 | quint32(quint8(bytes[5])) << 24;
        return size > quint32(bytes.size());
    }
    if (format == "gif") {
        // The trailer ';', perhaps followed by padding zeros.
        int last = bytes.size() - 1;
        while (last >= 0 && bytes[last] == '\0')
            --last;
        return last < 0 || bytes[last] != ';';
    }
    return false;
}

quint32 BigEndian32(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b[int(at)])) << 24 | quint32(quint8(b[int(at + 1)])) << 16
        | quint32(quint8(b[int(at + 2)])) << 8 | quint32(quint8(b[int(at + 3)]));
}

quint32 LittleEndian32(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b[int(at)])) | quint32(quint8(b[int(at + 1)])) << 8
        | quint32(quint8(b[int(at + 2)])) << 16 | quint32(quint8(b[int(at + 3)])) << 24;
}

// The largest picture an icon file holds, read from each picture's own
// header (a PNG's or a bitmap's), not from the icon directory, which may
// say anything. An invalid size when the file is no icon.
QSize LargestIconPicture(const QByteArray& b)
{
    const qint64 n = b.size();
    if (n < 6 || b[0] != 0 || b[1] != 0 || (b[2] != 1 && b[2] != 2) || b[3] != 0)
        return {};
    const int count = quint8(b[4]) | quint8(b[5]) << 8;
    QSize largest(0, 0);
    for (int i = 0; i < count && 6 + 16 * qint64(i + 1) <= n; ++i) {
        const qint64 entry = 6 + 16 * qint64(i);
        const qint64 offset = LittleEndian32(b, entry + 12);
        QSize size(quint8(b[int(entry)]) ? quint8(b[int(entry)]) : 256,
                   quint8(b[int(entry + 1)]) ? quint8(b[int(entry + 1)]) : 256);
        if (offset + 24 <= n && b.mid(int(offset), 8) == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
            const quint32 w = BigEndian32(b, offset + 16), h = BigEndian32(b, offset + 20);
            size = QSize(int(std::min<quint32>(w, INT_MAX)), int(std::min<quint32>(h, INT_MAX)));
        } else if (offset + 12 <= n) {
            // A bitmap's height counts its mask too.
            const qint32 w = qint32(LittleEndian32(b, offset + 4)), h = qint32(LittleEndian32(b, offset + 8));
            const qint64 aw = std::abs(qint64(w)), ah = std::abs(qint64(h)) / 2;
            size = QSize(int(std::min<qint64>(aw, INT_MAX)), int(std::min<qint64>(ah, INT_MAX)));
        }
        if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
            largest = size;
    }
    return largest;
}

// The scans of a JPEG, found by its markers: segments are skipped by their
// lengths (a thumbnail inside one counts not), and inside a scan's data a
// 0xFF is followed only by a stuffed zero or a restart marker.
int JpegScans(const QByteArray& b)
{
    const qint64 n = b.size();
    int scans = 0;
    qint64 i = 2;
    while (i + 1 < n) {
        if (quint8(b[int(i)]) != 0xFF) {
            ++i;
            continue;
        }
        const quint8 m = quint8(b[int(i + 1)]);
        if (m == 0xFF) {
            ++i;
            continue;
        }
        if (m == 0x00 || (m >= 0xD0 && m <= 0xD8) || m == 0x01) {
            i += 2;
            continue;
        }
        if (m == 0xD9 || i + 3 >= n)
            break;
        if (m == 0xDA)
            ++scans;
        i += 2 + (quint32(quint8(b[int(i + 2)])) << 8 | quint8(b[int(i + 3)]));
    }
    return scans;
}

QString tooLarge(qint64 maxBytes)
{
    return QCoreApplication::translate("ImageFileReader", "the file is larger than %1 MB")
        .arg(maxBytes / (1024 * 1024));
}

} // namespace

QImage ReadImageFile(const QString& path, QString* why, qint64 maxBytes, qint64 maxPixels)
{
    QByteArray bytes;
    return ReadImageAndBytes(path, &bytes, why, maxBytes, maxPixels);
}

QImage ReadImageAndBytes(const QString& path, QByteArray* content, QString* why, qint64 maxBytes, qint64 maxPixels)
{
    content->clear();
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    if (path.isEmpty())
        return refuse(QCoreApplication::translate("ImageFileReader", "no file is named"));
    struct stat st;
    int error = 0;
    const int fd = OpenRegularFile(QFile::encodeName(path), st, &error);
    if (fd < 0) {
        switch (error) {
        case ENOENT: return refuse(QCoreApplication::translate("ImageFileReader", "the file does not exist"));
        case EISDIR: return refuse(QCoreApplication::translate("ImageFileReader", "it is a folder, not a picture"));
        case EINVAL: return refuse(QCoreApplication::translate("ImageFileReader", "it is not a regular file"));
        default: return refuse(errorText(error));
        }
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(tooLarge(maxBytes));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    if (bytes.size() > maxBytes)
        return refuse(tooLarge(maxBytes));
    if (bytes.isEmpty())
        return refuse(QCoreApplication::translate("ImageFileReader", "the file is empty"));

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return refuse(QCoreApplication::translate("ImageFileReader", "it is not a picture that can be shown"));
    // The size from the header, before a decoder allocates for it.
    const QSize size = reader.size();
    if (!size.isValid())
        return refuse(QCoreApplication::translate("ImageFileReader", "the picture's size cannot be read"));
    const auto tooManyPixels = [&](const QSize& s) {
        return refuse(QCoreApplication::translate("ImageFileReader",
                                                  "the picture has %1 x %2 pixels, more than %3 million")
                          .arg(s.width())
                          .arg(s.height())
                          .arg(double(maxPixels) / 1e6));
    };
    if (qint64(size.width()) * qint64(size.height()) > maxPixels)
        return tooManyPixels(size);
    // An icon's directory may claim a small picture that wraps a huge one.
    if (format == "ico" || format == "cur") {
        const QSize inner = LargestIconPicture(bytes);
        if (inner.isValid() && qint64(inner.width()) * qint64(inner.height()) > maxPixels)
            return tooManyPixels(inner);
    }
    if (format == "jpeg" || format == "jpg") {
        const int scans = JpegScans(bytes);
        if (scans > kMaxJpegScans)
            return refuse(QCoreApplication::translate("ImageFileReader",
                                                      "the picture is stored in %1 scans, more than %2; such a "
                                                      "picture is damaged or made to stall the program")
                              .arg(scans)
                              .arg(kMaxJpegScans));
    }
    const QImage image = reader.read();
    if (!image.isNull() && qint64(image.width()) * qint64(image.height()) > maxPixels)
        return tooManyPixels(image.size());
    if (image.isNull())
        return refuse(QCoreApplication::translate("ImageFileReader", "the picture is damaged or cut off (%1)")
                          .arg(reader.errorString()));
    if (CutOff(bytes, format))
        return refuse(QCoreApplication::translate("ImageFileReader", "the picture is damaged or cut off"));
    // Shared, not moved: the reader's buffer still points at bytes.
    *content = bytes;
    return image;
}

} // namespace solvane
