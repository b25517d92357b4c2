// The catalogue row readers on mutated database files: a fixed corpus of
// damaged catalogues, then a bounded run of deterministic mutations of the
// shipped one. No crash; a read gives all of a table or refuses with the
// file and the reason; a file found sound reads whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <random>
#include <vector>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "Utils/BaseFolder.h"

using namespace ImplantCatalogue;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString sourceDir()
{
    return qEnvironmentVariable("SOLVANE_SOURCE_DIR");
}

// A base folder of its own, with the shipped scripts in the catalogue folder.
struct CatalogueBase
{
    QTemporaryDir dir;
    QString folder;

    CatalogueBase()
    {
        solvane::SetAppBaseFolderOverride(dir.path());
        folder = DBFolder();
        QDir().mkpath(folder);
        const QDir scripts(QDir(sourceDir()).filePath(QStringLiteral("resources/catalogue")));
        for (const QString& name : {TableScriptName(), DataScriptName()})
            writeBytes(QDir(folder).filePath(name), readBytes(scripts.filePath(name)));
    }
    ~CatalogueBase() { solvane::SetAppBaseFolderOverride(QString()); }
    QString dbPath() const { return QDir(folder).filePath(DatabaseFileName()); }
};

// One input: the readers on it, and what must hold whatever the bytes.
void readAndCheck(const CatalogueBase& base, const QByteArray& bytes, const std::string& label)
{
    ASSERT_TRUE(writeBytes(base.dbPath(), bytes));
    const bool sound = DatabaseDamage(base.dbPath()).isEmpty();
    std::vector<FixtureInfo> fixtures;
    std::vector<AbutmentInfo> abutments;
    std::vector<CrownInfo> crowns;
    QString why[3];
    const bool read[3] = {ReadFixtureCatalog(base.folder, fixtures, &why[0]),
                          ReadAbutmentCatalog(base.folder, abutments, &why[1]),
                          ReadCrownCatalog(base.folder, crowns, &why[2])};
    const bool empty[3] = {fixtures.empty(), abutments.empty(), crowns.empty()};
    for (int i = 0; i < 3; ++i) {
        if (!read[i]) {
            EXPECT_TRUE(empty[i]) << label << ": a refused read left rows";
            EXPECT_TRUE(why[i].startsWith(QDir::toNativeSeparators(base.dbPath()) + QStringLiteral(": ")))
                << label << ": " << why[i].toStdString();
        }
        if (sound) {
            EXPECT_TRUE(read[i]) << label << ": found sound, but " << why[i].toStdString();
        }
    }
}

// Deterministic damage of the kinds a disk or a copy does.
QByteArray mutate(QByteArray bytes, std::mt19937& rng)
{
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % std::uint32_t(n)); };
    switch (pick(6)) {
    case 0: // flipped bits
        for (int k = 0, n = 1 + pick(16); k < n && !bytes.isEmpty(); ++k)
            bytes[pick(bytes.size())] = char(bytes[pick(bytes.size())] ^ char(1 << pick(8)));
        break;
    case 1: // cut short
        bytes.truncate(pick(bytes.size()));
        break;
    case 2: // a run of one byte (a zeroed or torn sector)
        if (!bytes.isEmpty()) {
            const int at = pick(bytes.size());
            const int len = std::min(bytes.size() - at, 1 + pick(600));
            bytes.replace(at, len, QByteArray(len, char(pick(2) ? 0 : 0xFF)));
        }
        break;
    case 3: // a page header broken
        if (bytes.size() > 4096) {
            const int page = pick(bytes.size() / 4096);
            bytes[page * 4096 + (page == 0 ? 100 : 0) + pick(8)] = char(rng());
        }
        break;
    case 4: // a header field of the file (sizes, counts, page size)
        if (bytes.size() > 100)
            bytes[16 + pick(84)] = char(rng());
        break;
    default: // a page repeated over another
        if (bytes.size() >= 2 * 4096) {
            const int pages = bytes.size() / 4096;
            const int from = pick(pages), to = pick(pages);
            bytes.replace(to * 4096, 4096, bytes.mid(from * 4096, 4096));
        }
        break;
    }
    return bytes;
}

} // namespace

TEST(CatalogueRowFuzz, CorpusAndMutationsNeverCrashAndNeverGivePartTables)
{
    CatalogueBase base;
    {
        FixtureDBManager db; // the shipped catalogue from its scripts: the seed
        ASSERT_TRUE(db.BuildImplantDataFromDB());
    }
    const QByteArray seed = readBytes(base.dbPath());
    ASSERT_FALSE(seed.isEmpty());
    readAndCheck(base, seed, "seed");

    const QDir corpus(QDir(sourceDir()).filePath(QStringLiteral("tests/Fuzz/corpus/catalogue_row")));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << corpus.path().toStdString();
    for (const QString& name : names)
        readAndCheck(base, readBytes(corpus.filePath(name)), name.toStdString());

    std::mt19937 rng(38);
    for (int i = 0; i < 200; ++i) {
        QByteArray input = mutate(seed, rng);
        if (i % 3 == 0)
            input = mutate(input, rng);
        readAndCheck(base, input, "mutation " + std::to_string(i));
        if (HasFailure())
            break; // the first failing input is enough to look at
    }
}
