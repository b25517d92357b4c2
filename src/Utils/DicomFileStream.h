#pragma once

#include <string>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "Utils/FileStamp.h"

// DICOM files read through one handle opened without blocking: a FIFO or a
// device put under a slice's name is refused, never waited on. DCMTK reads
// long values (Pixel Data) later by opening the file again; that second
// open takes only the same regular file, unchanged since the first.

// Loads path into ff like DcmFileFormat::loadFile (values longer than
// maxReadLength stay on disk) and returns the file's stamp in stamp.
OFCondition LoadDicomFile(DcmFileFormat& ff, const std::string& path, Uint32 maxReadLength,
                          solvane::FileStamp* stamp);
