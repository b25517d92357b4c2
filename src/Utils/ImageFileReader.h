#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

// Pictures the user names (a report page's images, imports) read without
// blocking and within limits: a FIFO, a device or a folder is refused
// before it is opened for reading, and a file or picture beyond the limits
// before it is decoded.
namespace solvane {

// Larger than any photograph or capture a report holds.
constexpr qint64 kMaxImageFileBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxImagePixels = 48LL * 1000 * 1000;
// Every scan of a progressive JPEG costs a pass over the whole picture;
// cameras and scanners write about ten.
constexpr int kMaxJpegScans = 100;

// The picture in the file at path; a null image and, in why, the reason
// (without the file's name) when it cannot be shown: missing, a folder, not
// a regular file, unreadable, too large, damaged or cut off.
QImage ReadImageFile(const QString& path, QString* why, qint64 maxBytes = kMaxImageFileBytes,
                     qint64 maxPixels = kMaxImagePixels);

// The same, and in bytes the file's content as it was read and checked:
// a copy made from them is the picture that was checked, whatever takes
// the file's name afterwards.
QImage ReadImageAndBytes(const QString& path, QByteArray* bytes, QString* why,
                         qint64 maxBytes = kMaxImageFileBytes, qint64 maxPixels = kMaxImagePixels);

} // namespace solvane
