// The built-in DICOM element reader and the nesting guard before DCMTK, run
// over a small fixed corpus and a fixed sequence of mutations of it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "Utils/DicomElementParser.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Seed
{
    QString name;
    Bytes bytes;
};

std::vector<Seed> Corpus()
{
    std::vector<Seed> seeds;
    const QDir dir(qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QStringLiteral("/tests/Fuzz/corpus/dicom-element"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray b = f.readAll();
        seeds.push_back({name, Bytes(b.begin(), b.end())});
    }
    return seeds;
}

// A file of levels undefined-length sequences in explicit little-endian:
// the one that once crashed the study open at 50,000 levels (1.8 MB), made
// here rather than kept.
Bytes Nested(int levels)
{
    Bytes b(128, 0);
    const auto put = [&](std::initializer_list<unsigned> v) {
        for (unsigned x : v)
            b.push_back(std::uint8_t(x));
    };
    put({'D', 'I', 'C', 'M', 0x02, 0x00, 0x10, 0x00, 'U', 'I', 20, 0});
    const char ts[] = "1.2.840.10008.1.2.1";
    b.insert(b.end(), ts, ts + 20);
    for (int i = 0; i < levels; ++i)
        put({0x08, 0x00, 0x40, 0x11, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF,
             0xFF});
    for (int i = 0; i < levels; ++i)
        put({0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0, 0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
    return b;
}

// The reader over an exact heap copy: it ends within its bound of calls, at
// the end of the data, with every text terminated.
void Walk(const Bytes& bytes)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    DicomElementParser p;
    auto e = std::make_unique<DicomElementParser::Element>();
    DicomElementParser::Status s = p.Begin(copy.get(), bytes.size());
    const std::size_t bound = bytes.size() / 8 + 1;
    std::size_t calls = 0;
    while (s == DicomElementParser::Status::Element && calls <= bound) {
        s = p.Next(*e);
        ++calls;
        ASSERT_LT(strnlen(e->valueText, sizeof e->valueText), sizeof e->valueText);
    }
    ASSERT_LE(calls, bound);
    ASSERT_NE(s, DicomElementParser::Status::Element);
    ASSERT_EQ(p.Offset(), bytes.size());
}

// What the guard lets through, DCMTK reads without harm.
void GuardThenDcmtk(const Bytes& bytes, const QString& path)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const QString why = DicomReadHazard(path);
    if (!why.isEmpty()) {
        ASSERT_TRUE(why.startsWith(QDir::toNativeSeparators(path))) << why.toStdString();
        return;
    }
    DcmFileFormat ff;
    ff.loadFile(OFFilename(QFile::encodeName(path).constData()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
}

Bytes Mutate(Bytes b, std::mt19937& rng)
{
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes && !b.empty(); ++c) {
        const std::size_t at = rng() % b.size();
        switch (rng() % 6) {
        case 0: b[at] = std::uint8_t(rng()); break;
        case 1: b[at] ^= std::uint8_t(1u << (rng() % 8)); break;
        case 2:  // a length that lies
            for (std::size_t i = at; i < std::min(b.size(), at + 4); ++i)
                b[i] = 0xFF;
            break;
        case 3: b.resize(at); break;
        case 4: {  // a stretch repeated, as nesting is
            const std::size_t n = std::min<std::size_t>(b.size() - at, 1 + rng() % 40);
            const Bytes part(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
            for (int k = 0; k < 1 + int(rng() % 8); ++k)
                b.insert(b.begin() + std::ptrdiff_t(at), part.begin(), part.end());
            break;
        }
        default: b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(std::min(b.size(), at + 1 + rng() % 16)));
        }
    }
    return b;
}

} // namespace

// The corpus as it is: each file read to its end, and the nesting guard's
// verdict on each, the files that once crashed DCMTK included.
TEST(DicomElementFuzz, Corpus)
{
    const std::vector<Seed> seeds = Corpus();
    ASSERT_GE(seeds.size(), 5u) << "no corpus under SOLVANE_SOURCE_DIR";
    QTemporaryDir dir;
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.name.toStdString());
        Walk(s.bytes);
        const bool deep = s.name.contains(QLatin1String("nested"));
        const QString why = DicomNestingHazard(s.bytes.data(), s.bytes.size(), s.name);
        EXPECT_EQ(!why.isEmpty(), deep) << why.toStdString();
        GuardThenDcmtk(s.bytes, dir.filePath(s.name));
    }
    for (const int levels : {50000, 65, 64}) {
        SCOPED_TRACE(levels);
        const Bytes b = Nested(levels);
        Walk(b);
        EXPECT_EQ(DicomNestingHazard(b.data(), b.size(), QStringLiteral("nested")).isEmpty(),
                  levels <= kMaxDicomNesting);
        GuardThenDcmtk(b, dir.filePath(QStringLiteral("nested.dcm")));
    }
}

// A fixed sequence of mutations: no read outside the data, no endless walk,
// and nothing the guard lets through harms DCMTK.
TEST(DicomElementFuzz, Mutations)
{
    const std::vector<Seed> seeds = Corpus();
    ASSERT_FALSE(seeds.empty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mutant.dcm"));
    std::mt19937 rng(38);
    for (int round = 0; round < 1000; ++round) {
        const Bytes b = Mutate(seeds[std::size_t(round) % seeds.size()].bytes, rng);
        SCOPED_TRACE(round);
        Walk(b);
        GuardThenDcmtk(b, path);
        if (HasFatalFailure())
            return;
    }
}
