#include "Utils/DicomCodecs.h"

#include "Utils/DicomLog.h"

#include <QDebug>

#include <mutex>

#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>

namespace DicomCodecs {

bool RegisterDecoders()
{
    static std::once_flag once;
    static bool registered = false;
    DicomLog::RouteDcmtkLog();
    std::call_once(once, [] {
        if (!dcmDataDict.isDictionaryLoaded()) {
            qWarning() << "Warning: no data dictionary loaded, check environment variable: "
                       << DCM_DICT_ENVIRONMENT_VARIABLE;
            return;
        }
        // Segments in the standard byte order; reversing them would swap
        // the bytes of every 16-bit voxel of a conforming RLE file.
        DcmRLEDecoderRegistration::registerCodecs(OFFalse, OFFalse);
        DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation, EUC_default,
                                              EPC_default, OFTrue);
        registered = true;
    });
    return registered;
}

} // namespace DicomCodecs
