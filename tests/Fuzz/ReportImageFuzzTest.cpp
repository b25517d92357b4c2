#include <gtest/gtest.h>

#include "FuzzSupport.h"

#include "Report/ReportFile.h"
#include "Utils/ImageFileReader.h"
#include "fixtures/HostileImages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QBuffer>
#include <QColor>
#include <QImageWriter>

#include <memory>
#include <vector>

#include <unistd.h>

// The pictures a report page names, as the page reads them: the corpus of
// small pictures and a fixed run of mutations, and report pages whose image
// paths name what is no picture at all. Every picture is shown within the
// limits or refused with a reason, and nothing blocks.
namespace {

// The text mutator's edits serve pictures too: bytes changed, spans
// dropped or repeated, the file cut off, and markers and huge sizes put in.
fuzz::TextMutator PictureMutator(uint64_t seed)
{
    return fuzz::TextMutator(seed, {"0", "65535", "99999999"},
                             {"\xff\xff\xff\xff", "\x7f\xff\xff\xff", "\xff\xd9", "\xff\xda", "\xff\xc0\x00\x11",
                              "IEND", "IDAT", "IHDR\x7f\xff\xff\xff", ";", "!\xf9"},
                             128);
}

// Small limits keep the run quick; they are checked all the same.
constexpr qint64 kBytes = 256 * 1024;
constexpr qint64 kPixels = 1000 * 1000;

void CheckPicture(const QString& path, const std::string& what)
{
    QString why;
    const QImage image = solvane::ReadImageFile(path, &why, kBytes, kPixels);
    if (image.isNull()) {
        EXPECT_FALSE(why.isEmpty()) << what;
        return;
    }
    EXPECT_LE(qint64(image.width()) * image.height(), kPixels) << what;
}

} // namespace

TEST(ReportImageFuzz, PicturesAndTheirMutationsAreShownOrRefused)
{
    const auto corpus = fuzz::ReadCorpus(QStringLiteral("report-image"));
    ASSERT_FALSE(corpus.empty()) << "no corpus below SOLVANE_SOURCE_DIR";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slot.png"));
    for (const auto& entry : corpus) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(entry.second);
        f.close();
        QString why;
        EXPECT_FALSE(solvane::ReadImageFile(path, &why).isNull()) << entry.first.toStdString() << ": "
                                                                 << why.toStdString();
    }
    fuzz::TextMutator mutator = PictureMutator(0x51075);
    for (int round = 0; round < 2000; ++round) {
        const auto& seed = corpus[size_t(round) % corpus.size()];
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mutator.mutate(seed.second));
        f.close();
        CheckPicture(path, seed.first.toStdString() + " round " + std::to_string(round));
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST(ReportImageFuzz, PagesNamingWhatIsNoPictureAreReadWithoutBlocking)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    // What a page's image path may name.
    solvane::test::FifoFeeder fifo(at("pipe.png"));
    ASSERT_TRUE(fifo.IsValid());
    QDir().mkpath(at("folder.png"));
    QFile::link(at("loop.png"), at("loop.png"));
    QFile::link(at("pipe.png"), at("link-to-pipe.png"));
    {
        QFile big(at("big.png"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(kBytes + 1)); // sparse
        QFile bomb(at("bomb.png"));
        ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
        bomb.write(solvane::test::PngBomb(20000, 20000));
    }
    const QStringList hostile = {at("pipe.png"),   at("link-to-pipe.png"), at("folder.png"),
                                 at("loop.png"),   at("missing.png"),      at("big.png"),
                                 at("bomb.png"),   QStringLiteral("/dev/zero"), QStringLiteral("/dev/null"),
                                 QStringLiteral("/proc/self/mem"),  QString(QLatin1Char('/')).repeated(5000),
                                 at("folder.png") + QStringLiteral("/../pipe.png"), QStringLiteral("")};

    // Pages of the report corpus naming these, and mutations of them, in
    // their image slots: written and read back as a page, then shown.
    const auto corpus = fuzz::ReadCorpus(QStringLiteral("report"));
    ASSERT_FALSE(corpus.empty());
    fuzz::TextMutator mutator(0xb10c, {"", "/", "..", "\n", "\\"}, {"/./", "//", "%00", "\xff"}, 16);
    int shownSlots = 0;
    for (int round = 0; round < 600; ++round) {
        const auto& seed = corpus[size_t(round) % corpus.size()];
        ReportRecord record;
        QString reason;
        if (!ReportFile::Read(seed.second, &record, &reason))
            continue;
        record.layout = 6;
        for (int slot = 0; slot < 4; ++slot) {
            const QString path = hostile[size_t(round + slot) % size_t(hostile.size())];
            record.images[slot] = round % 2 ? QFile::decodeName(mutator.mutate(QFile::encodeName(path))) : path;
        }
        ReportRecord page;
        if (!ReportFile::Read(ReportFile::Write(record), &page, &reason))
            continue;
        for (int slot = 0; slot < 4; ++slot) {
            if (page.images[slot].isNull())
                continue;
            ++shownSlots;
            CheckPicture(page.images[slot], seed.first.toStdString() + " round " + std::to_string(round) + ": "
                                                + page.images[slot].toStdString());
        }
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(shownSlots, 600);
}

namespace {

QByteArray LittleEndian(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b += char((v >> (8 * i)) & 0xff);
    return b;
}

QByteArray BigEndian32(quint32 v)
{
    QByteArray b;
    for (int i = 3; i >= 0; --i)
        b += char((v >> (8 * i)) & 0xff);
    return b;
}

quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    return BigEndian32(quint32(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

// A PNG that only says its size: the size is read before any pixel is.
QByteArray PngHeaderOnly(quint32 width, quint32 height)
{
    const QByteArray ihdr = BigEndian32(width) + BigEndian32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IEND", {});
}

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// An icon whose directory says 16 x 16 for the one picture it wraps.
QByteArray IconWrapping(const QByteArray& picture)
{
    return QByteArray("\x00\x00\x01\x00\x01\x00", 6) + QByteArray("\x10\x10\x00\x00", 4) + LittleEndian(1, 2)
        + LittleEndian(32, 2) + LittleEndian(quint32(picture.size()), 4) + LittleEndian(22, 4) + picture;
}

// A 32-bit icon bitmap of width x height: its header counts the mask's rows.
QByteArray IconBitmap(int width, int height)
{
    const int maskRow = ((width + 31) / 32) * 4;
    QByteArray b = LittleEndian(40, 4) + LittleEndian(quint32(width), 4) + LittleEndian(quint32(2 * height), 4)
        + LittleEndian(1, 2) + LittleEndian(32, 2) + LittleEndian(0, 4)
        + LittleEndian(quint32(width * height * 4 + maskRow * height), 4) + QByteArray(16, '\0');
    return b + QByteArray(width * height * 4 + maskRow * height, '\x40');
}

// The last scan of a JPEG repeated until the picture has scans scans.
QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int extra)
{
    const int sos = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
    const int eoi = jpeg.lastIndexOf(QByteArray("\xff\xd9", 2));
    EXPECT_GT(sos, 0);
    EXPECT_GT(eoi, sos);
    const QByteArray scan = jpeg.mid(sos, eoi - sos);
    return jpeg.left(eoi) + scan.repeated(extra) + jpeg.mid(eoi);
}

} // namespace

// Pictures that cost far more to decode than their files suggest: an icon
// whose directory claims a small picture around a huge one, and a
// progressive JPEG of a great many repeated scans. Each is refused before it
// is decoded, with its own reason; the same pictures without the trick are
// shown.
TEST(ReportImageFuzz, DecodeBombsAreRefusedBeforeDecodingWithTheirReason)
{
    QImage plain(100, 100, QImage::Format_ARGB32);
    plain.fill(QColor(30, 120, 200));
    const QByteArray jpeg = Encoded(plain.convertToFormat(QImage::Format_RGB32), "jpeg", true);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        qint64 maxPixels;
        const char* reason;  // empty: shown
    };
    const Case cases[] = {
        {"icon around a 40000 x 40000 PNG", IconWrapping(PngHeaderOnly(40000, 40000)), solvane::kMaxImagePixels,
         "40000 x 40000 pixels"},
        {"icon around a PNG over the limit", IconWrapping(Encoded(plain, "png")), 5000, "100 x 100 pixels"},
        {"icon around a bitmap over the limit", IconWrapping(IconBitmap(100, 100)), 5000, "100 x 100 pixels"},
        {"icon around a PNG within the limit", IconWrapping(Encoded(plain, "png")), 20000, ""},
        {"progressive JPEG of repeated scans", WithRepeatedLastScan(jpeg, solvane::kMaxJpegScans), 20000, "scans"},
        {"progressive JPEG", jpeg, 20000, ""},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("picture"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QString why;
        const QImage image = solvane::ReadImageFile(path, &why, solvane::kMaxImageFileBytes, c.maxPixels);
        if (*c.reason) {
            EXPECT_TRUE(image.isNull());
            EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        } else {
            EXPECT_EQ(image.size(), QSize(100, 100)) << why.toStdString();
        }
    }
}
