// Reading a disc of 2,000 small images through its DICOMDIR, its file IDs as
// the files are named, against the same disc mounted in lower case, where
// every ID differs from its file in case. The two should cost about the same.
// SOLVANE_BENCH_IMAGES overrides the image count.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "Utils/DcmtkVolumeReader.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

// Each QTemporaryDir deletes its folder when destroyed, so the files last as long as this object
// does.
struct Disc
{
    QTemporaryDir exact, lower;
    int images = 0;
    bool ok = false;
};

// atoi gives 0 for an unset or non-numeric variable, so these fall back to 2000, as a negative
// count does.
int ImageCount()
{
    const int n = std::atoi(qgetenv("SOLVANE_BENCH_IMAGES").constData());
    return n > 0 ? n : 2000;
}

// Written on the first call and kept for both benchmarks, outside their timed loops. An early
// return leaves ok false, and the writing is not tried again.
Disc& TheDisc()
{
    static std::unique_ptr<Disc> disc = [] {
        auto d = std::make_unique<Disc>();
        PhantomSpec spec;
        spec.cols = 32;
        spec.rows = 32;
        spec.slices = ImageCount();
        spec.writeDicomDir = true;
        // The number is padded with zeros to five digits: z = 0 gives IMG/IM00001 and z = 1999
        // gives IMG/IM02000.
        spec.fileName = [](int z) { return QStringLiteral("IMG/IM%1").arg(z + 1, 5, 10, QLatin1Char('0')); };
        d->images = spec.slices;
        for (QTemporaryDir* root : {&d->exact, &d->lower})
            if (!QDir(root->path()).mkpath(QStringLiteral("IMG"))
                || DicomPhantom::Write(spec, root->path()).size() != spec.slices)
                return d;
        // The same disc as a lower-case mount shows it.
        const QDir base(d->lower.path());
        // The files are renamed before their folder, while the IMG paths still resolve. Only names
        // on disk change: the DICOMDIR's content still holds the upper-case IDs.
        for (const QString& f : QDir(base.filePath(QStringLiteral("IMG"))).entryList(QDir::Files))
            QFile::rename(base.filePath(QStringLiteral("IMG/") + f), base.filePath(QStringLiteral("IMG/") + f.toLower()));
        d->ok = QFile::rename(base.filePath(QStringLiteral("IMG")), base.filePath(QStringLiteral("img")))
            && QFile::rename(base.filePath(QStringLiteral("DICOMDIR")), base.filePath(QStringLiteral("dicomdir")));
        return d;
    }();
    return *disc;
}

void ReadDisc(benchmark::State& state, bool lowerCase)
{
    Disc& disc = TheDisc();
    if (!disc.ok) {
        state.SkipWithError("the disc could not be written");
        return;
    }
    const QString path = lowerCase ? QDir(disc.lower.path()).filePath(QStringLiteral("dicomdir"))
                                   : QDir(disc.exact.path()).filePath(QStringLiteral("DICOMDIR"));
    // A new host and reader for each iteration, so no state held in either carries over from the
    // read before; making them is part of the measured time.
    for (auto _ : state) {
        PlainDicomReaderHost host;
        DcmtkVolumeReader reader;
        reader.SetHost(&host);
        if (!reader.readDICOMDIR(QFile::encodeName(path).toStdString(), "", nullptr)) {
            state.SkipWithError(reader.lastError().toStdString().c_str());
            return;
        }
        // A read that left images out would look faster than it is, so the slice count must equal
        // the number written.
        if (reader.m_nSlices != disc.images) {
            state.SkipWithError("not every image was read");
            return;
        }
    }
    state.counters["images"] = disc.images;
}

void BM_DicomDirExactIds(benchmark::State& state)
{
    ReadDisc(state, false);
}
void BM_DicomDirIdsDifferInCase(benchmark::State& state)
{
    ReadDisc(state, true);
}

} // namespace

// Three iterations are fixed for both cases, so each figure averages the same number of whole-disc
// reads.
BENCHMARK(BM_DicomDirExactIds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DicomDirIdsDifferInCase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
