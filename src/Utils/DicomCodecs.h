#pragma once

// DCMTK keeps its codecs in one process-wide list. Registering and
// unregistering them around each read would race with other threads that
// decode at the same time, so they are registered once and kept.
namespace DicomCodecs {

// Registers the RLE and JPEG (lossless and baseline) decoders once per
// process; safe to call from any thread. Returns false when DCMTK's data
// dictionary is missing, in which case nothing is registered.
bool RegisterDecoders();

} // namespace DicomCodecs
