#include <gtest/gtest.h>

#include "FuzzSupport.h"

#include "Report/ReportFile.h"
#include "Utils/ImageFileReader.h"
#include "fixtures/HostileImages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
