// The series header reads (the application's header pass and the series
// reader) over a small fixed corpus of one-slice folders and a fixed
// sequence of mutations of it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomElementParser.h"
#include "solvaneApp.h"

namespace {

struct SeriesSeed
{
    QString name;
    QByteArray bytes;
};

std::vector<SeriesSeed> SeriesCorpus()
{
    // A file that can't be opened is left out without a message, and a wrong or unset source
    // directory usually gives an empty list. The callers must therefore check the size before they
    // rely on the seeds.
    std::vector<SeriesSeed> seeds;
    const QDir dir(qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QStringLiteral("/tests/Fuzz/corpus/series-header"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            seeds.push_back({name, f.readAll()});
    }
    return seeds;
}

// The two reads are kept apart because they may disagree on one file: the header pass can accept
// what the series reader refuses. The error text is the series reader's alone.
struct Outcome
{
    int headerPass = 0;
    bool opened = false;
    QString error;
};

// Both reads of a folder holding the one file, with the checks every
// outcome must pass: finite geometry when read, a reason when not.
Outcome ReadBoth(const QString& folder, const QString& file)
{
    Outcome out;
    // The application object and the reader are built afresh on each call, so nothing read from
    // one input can carry over and hide a fault in the next.
    solvaneApp app;
    out.headerPass = app.ReadSeriesHeaders(folder);
    EXPECT_TRUE(out.headerPass == DicomPassOk || out.headerPass == DicomPassRefused
                || out.headerPass == DicomPassMissing);
    if (out.headerPass == DicomPassOk) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_TRUE(std::isfinite(app.m_volumeInfo.voxelSize[a]));
            EXPECT_TRUE(std::isfinite(app.m_volumeInfo.extent[a]));
        }
        EXPECT_TRUE(std::isfinite(app.m_volumeInfo.sliceDistance));
    } else if (out.headerPass == DicomPassRefused) {
        // Only a refusal has to name the file. A pass that reports the series as missing gets no
        // further check here.
        EXPECT_TRUE(app.m_strDicomError.contains(file)) << app.m_strDicomError.toStdString();
    }

    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    out.opened = reader.readDICOMDIR(QFile::encodeName(folder).toStdString() + "/", "", nullptr);
    out.error = reader.lastError();
    if (out.opened) {
        EXPECT_TRUE(reader.m_pVolume);
        // Zero spacing fails as well as NaN and infinity, so a volume that opened must have a real
        // size on each axis.
        for (float s : reader.m_fSpacing)
            EXPECT_TRUE(std::isfinite(s) && s > 0) << s;
        EXPECT_TRUE(std::isfinite(host.slope) && std::isfinite(host.intercept));
        if (reader.m_pVolume) {
            // Each dimension is widened before the multiplication, so the expected count is not
            // worked out in a narrower type: 65535 x 65535 alone is 4294836225, past a signed
            // 32-bit int.
            EXPECT_EQ(reader.m_pVolume->GetCount(), std::size_t(reader.m_nStoredDims[0])
                                                        * std::size_t(reader.m_nStoredDims[1])
                                                        * std::size_t(reader.m_nStoredDims[2]));
        }
    } else {
        // A failed read must leave both a reason and no volume, so that a half-filled one can't be
        // taken for a result.
        EXPECT_FALSE(out.error.isEmpty());
        EXPECT_FALSE(reader.m_pVolume);
    }
    return out;
}

// The file is closed when this returns, so its bytes are written out before the readers open it. A
// failed assertion leaves only this helper; the caller carries on with the failure recorded.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// The corpus with what each file must give: the plain slices open, the
// headers that once opened wrong or slowly are refused naming the file.
TEST(SeriesHeaderFuzz, Corpus)
{
    struct Expect
    {
        const char* name;
        int headerPass;
        bool opens;
    };
    // The last three rows pass the header read but must still be refused by the series reader,
    // which is why the two expectations are separate columns.
    const Expect expected[] = {
        {"ct-explicit.dcm", DicomPassOk, true},
        {"ct-implicit.dcm", DicomPassOk, true},
        {"ct-big-endian.dcm", DicomPassOk, true},
        {"spacing-1e39.dcm", DicomPassRefused, false},
        {"spacing-nan.dcm", DicomPassRefused, false},
        {"thickness-1e39.dcm", DicomPassRefused, false},
        {"intercept-1e39.dcm", DicomPassRefused, false},
        {"slope-1e-300.dcm", DicomPassOk, false},
        {"million-frames.dcm", DicomPassOk, false},
        {"declared-65535.dcm", DicomPassOk, false},
    };
    const std::vector<SeriesSeed> seeds = SeriesCorpus();
    // Equal counts tie the table to the folder: a corpus file added without a row fails here, as
    // does one that could not be read.
    ASSERT_EQ(seeds.size(), std::size(expected)) << "corpus under SOLVANE_SOURCE_DIR";
    for (const Expect& x : expected) {
        SCOPED_TRACE(x.name);
        const auto seed = std::find_if(seeds.begin(), seeds.end(),
                                       [&](const SeriesSeed& s) { return s.name == QLatin1String(x.name); });
        ASSERT_NE(seed, seeds.end());
        // A new folder for each row keeps the slice alone in it; files of earlier rows would
        // otherwise be read as part of the same series.
        QTemporaryDir dir;
        Put(QDir(dir.path()).filePath(seed->name), seed->bytes);
        const Outcome o = ReadBoth(dir.path(), seed->name);
        EXPECT_EQ(o.headerPass, x.headerPass);
        EXPECT_EQ(o.opened, x.opens) << o.error.toStdString();
        if (!x.opens) {
            EXPECT_TRUE(o.error.contains(seed->name)) << o.error.toStdString();
        }
    }
}

// A fixed sequence of mutations, each the one file of its folder.
TEST(SeriesHeaderFuzz, Mutations)
{
    const std::vector<SeriesSeed> seeds = SeriesCorpus();
    ASSERT_FALSE(seeds.empty());
    // One folder and one file name serve all rounds. Put truncates the file, so a shorter input
    // leaves no tail of the previous one.
    QTemporaryDir dir;
    const QString name = QStringLiteral("IM0001.dcm");
    const QString path = QDir(dir.path()).filePath(name);
    // The constant seed and the generator's standardised output give the same mutations on each
    // run. Adding or removing a draw below changes all the inputs after it.
    std::mt19937 rng(3838);
    const char* const texts[] = {"1e39", "nan", "-0", "1e-300", "inf", "65535", "\\\\", "999999999"};
    for (int round = 0; round < 200; ++round) {
        QByteArray b = seeds[std::size_t(round) % seeds.size()].bytes;
        const int changes = 1 + int(rng() % 3);
        // Edits start at offset 132, after the 128-byte preamble and 4-byte prefix of a DICOM
        // file, so they land in the elements. The size is tested before each change because a cut
        // can leave exactly 132 bytes, and the remainder below would then divide by zero.
        for (int c = 0; c < changes && b.size() > 132; ++c) {
            const int at = 132 + int(rng() % unsigned(b.size() - 132));
            switch (rng() % 4) {
            case 0: b[at] = char(rng()); break;
            case 1: b[at] = char(b[at] ^ char(1u << (rng() % 8))); break;
            case 2: b.truncate(at); break;
            default: {  // a number text where a value stood, its length kept
                // Overwrites in place and stops at the end of the data, so later elements keep
                // their offsets. A shorter text leaves the rest of the old value: "nan" over
                // "0.500" gives "nan00".
                const QByteArray t(texts[rng() % std::size(texts)]);
                for (int i = 0; i < t.size() && at + i < b.size(); ++i)
                    b[at + i] = t[i];
            }
            }
        }
        SCOPED_TRACE(round);
        Put(path, b);
        // The outcome is dropped because a mutated slice may rightly open or be refused; the
        // checks made inside ReadBoth are the test.
        ReadBoth(dir.path(), name);
        if (HasFailure())
            return;
    }
}
