#include "Utils/DicomCodecs.h"

#include "Utils/DicomLog.h"

#include <QDebug>

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>

namespace DicomCodecs {

namespace {

struct Loader
{
    std::mutex mutex;
    std::condition_variable ended;
    bool begun = false;
    bool done = false;
    Readiness readiness = Readiness::NoDictionary;
    std::thread thread;
    // Joined before DCMTK's own globals go at exit: a start that ends early
    // must not tear the dictionary down under the load.
    ~Loader()
    {
        if (thread.joinable())
            thread.join();
    }
};

Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

Readiness Load()
{
    try {
        if (!dcmDataDict.isDictionaryLoaded()) {
            qWarning() << "Warning: no data dictionary loaded, check environment variable: "
                       << DCM_DICT_ENVIRONMENT_VARIABLE;
            return Readiness::NoDictionary;
        }
        // Segments in the standard byte order; reversing them would swap
        // the bytes of every 16-bit voxel of a conforming RLE file.
        DcmRLEDecoderRegistration::registerCodecs(OFFalse, OFFalse);
        DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation, EUC_default, EPC_default, OFTrue);
        return Readiness::Ready;
    } catch (const std::bad_alloc&) {
        // Under a memory limit the dictionary's load may run out; the reads
        // are refused for want of memory, never an abort.
        return Readiness::NoMemory;
    }
}

void Finish(Loader& l, Readiness readiness)
{
    {
        const std::lock_guard<std::mutex> lock(l.mutex);
        l.readiness = readiness;
        l.done = true;
    }
    l.ended.notify_all();
}

} // namespace

void StartLoading()
{
    DicomLog::RouteDcmtkLog();
    Loader& l = TheLoader();
    {
        const std::lock_guard<std::mutex> lock(l.mutex);
        if (l.begun)
            return;
        l.begun = true;
    }
    try {
        std::thread thread([&l] { Finish(l, Load()); });
        const std::lock_guard<std::mutex> lock(l.mutex);
        l.thread = std::move(thread);
    } catch (const std::system_error&) {
        Finish(l, Load()); // no thread to be had: loaded here
    } catch (const std::bad_alloc&) {
        Finish(l, Load());
    }
}

Readiness AwaitDecoders()
{
    StartLoading();
    Loader& l = TheLoader();
    std::unique_lock<std::mutex> lock(l.mutex);
    l.ended.wait(lock, [&l] { return l.done; });
    return l.readiness;
}

bool RegisterDecoders() { return AwaitDecoders() == Readiness::Ready; }

} // namespace DicomCodecs
