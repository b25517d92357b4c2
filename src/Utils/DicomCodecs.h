#pragma once

// DCMTK keeps its codecs in one process-wide list. Registering and
// unregistering them around each read would race with other threads that
// decode at the same time, so they are registered once and kept.
namespace DicomCodecs {

// Begins loading DCMTK's data dictionary and registering the RLE and JPEG
// (lossless and baseline) decoders on a thread of their own, once per
// process; returns at once. The program calls it first thing, so the load
// runs beside its set-up; without a thread it loads here.
void StartLoading();

enum class Readiness { Ready, NoDictionary, NoMemory };

// Waits for the load begun (begins it when none was). NoDictionary: DCMTK's
// data dictionary is missing, nothing is registered. NoMemory: the load ran
// out of memory; DCMTK may be left holding its dictionary's lock, so nothing
// may touch DCMTK any more and every read is refused.
Readiness AwaitDecoders();

// AwaitDecoders() == Ready; safe to call from any thread.
bool RegisterDecoders();

} // namespace DicomCodecs
