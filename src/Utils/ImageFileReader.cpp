#include "Utils/ImageFileReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cerrno>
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

QString tooLarge(qint64 maxBytes)
{
    return QCoreApplication::translate("ImageFileReader", "the file is larger than %1 MB")
        .arg(maxBytes / (1024 * 1024));
}

} // namespace

QImage ReadImageFile(const QString& path, QString* why, qint64 maxBytes, qint64 maxPixels)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    if (path.isEmpty())
        return refuse(QCoreApplication::translate("ImageFileReader", "no file is named"));
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return refuse(errno == ENOENT ? QCoreApplication::translate("ImageFileReader", "the file does not exist")
                                      : errorText(errno));
    if (S_ISDIR(st.st_mode))
        return refuse(QCoreApplication::translate("ImageFileReader", "it is a folder, not a picture"));
    if (!S_ISREG(st.st_mode))
        return refuse(QCoreApplication::translate("ImageFileReader", "it is not a regular file"));
    if (st.st_size > maxBytes)
        return refuse(tooLarge(maxBytes));
    // Not blocking, and checked again once open: the name may have been
    // given to a FIFO meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(errorText(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QCoreApplication::translate("ImageFileReader", "it is not a regular file"));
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
    if (qint64(size.width()) * qint64(size.height()) > maxPixels)
        return refuse(QCoreApplication::translate("ImageFileReader",
                                                  "the picture has %1 x %2 pixels, more than %3 million")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(maxPixels / 1000000));
    const QImage image = reader.read();
    if (image.isNull())
        return refuse(QCoreApplication::translate("ImageFileReader", "the picture is damaged or cut off (%1)")
                          .arg(reader.errorString()));
    if (qint64(image.width()) * qint64(image.height()) > maxPixels || CutOff(bytes, format))
        return refuse(QCoreApplication::translate("ImageFileReader", "the picture is damaged or cut off"));
    return image;
}

} // namespace solvane
