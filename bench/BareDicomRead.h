#pragma once
// The bare DCMTK read the reader benchmarks divide by: every file loaded with
// DCMTK's defaults (values over 4 KiB left on disk) and its first frame
// decoded by DCMTK straight into its slice of one buffer, one thread for each
// core the process may run on (as many as the reader uses) taking the files
// in turn. The buffer is of the reader's own kind: left unfilled
// and advised onto huge pages before the first touch, so both pay the same
// first touches. No checks of the reader's own (hazards, stamps, layout,
// order): what the reader adds to this is what it costs to be safe.

#include <QFile>
#include <QStringList>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Utils/DicomCodecs.h"
#include "Utils/DicomRead/ReadThreadPool.h"
#include "platform/sys/HeapTuning.h"

namespace benchread {

struct BareRead
{
    double seconds = 0;
    bool ok = false;
    std::int64_t storedSum = 0;  // of the 16-bit stored values, for the ground truth
};

// One thread for each core the process may run on: what the reader takes.
inline int CoreThreads()
{
    return solvane::dicomread::ReadThreads();
}

// files in slice order, each one frame of sliceBytes; signedValues as the
// series' Pixel Representation says.
inline BareRead BareDcmtkRead(const QStringList& files, std::size_t sliceBytes, bool signedValues,
                              int threadCount = CoreThreads())
{
    DicomCodecs::RegisterDecoders();
    std::vector<std::string> names;
    for (const QString& f : files)
        names.push_back(QFile::encodeName(f).toStdString());
    BareRead r;
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t bytes = std::max<std::size_t>(sliceBytes * names.size(), 2);
    std::unique_ptr<Uint16[]> volume(new Uint16[bytes / 2]);
    solvane::AdviseHugePages(volume.get(), bytes);
    auto* base = reinterpret_cast<unsigned char*>(volume.get());
    std::atomic<int> next{0};
    std::atomic<bool> good{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < int(names.size()); i = next++) {
                DcmFileFormat ff;
                DcmElement* element = nullptr;
                if (ff.loadFile(names[std::size_t(i)].c_str()).bad()
                    || ff.getDataset()->findAndGetElement(DCM_PixelData, element).bad() || !element) {
                    good = false;
                    continue;
                }
                Uint32 fragment = 0;
                OFString colorModel;
                if (element->getUncompressedFrame(ff.getDataset(), 0, fragment, base + std::size_t(i) * sliceBytes,
                                                  Uint32(sliceBytes), colorModel)
                        .bad())
                    good = false;
            }
        });
    for (auto& t : threads)
        t.join();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.ok = good;
    for (std::size_t i = 0, n = bytes / 2; i < n; ++i)
        r.storedSum += signedValues ? std::int64_t(std::int16_t(volume[i])) : std::int64_t(volume[i]);
    return r;
}

} // namespace benchread

namespace benchread {

// One round of the reader beside the bare loop, as both read benchmarks time
// it: they take turns first from round to round, because what runs right
// after another read of the same size finds the pages that one freed (and
// huge pages already put together), while the first pays for them. bare()
// and reader() time one read each and return false when it went wrong.
template <typename Bare, typename Reader>
bool ReadRound(std::size_t round, Bare bare, Reader reader)
{
    return round % 2 == 0 ? bare() && reader() : reader() && bare();
}

} // namespace benchread
