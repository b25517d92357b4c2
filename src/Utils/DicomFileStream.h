#pragma once

#include <string>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "Utils/FileStamp.h"

#include <QString>

// DICOM files read through one handle opened without blocking: a FIFO or a
// device put under a slice's name is refused, never waited on. The file is
// mapped once; the nesting check walks its elements' headers and DCMTK reads
// them from the same pages, no further than the elements go. DCMTK reads
// long values (Pixel Data) later by opening the file again; that second
// open takes only the same regular file, unchanged since the first.

// Loads path into ff like DcmFileFormat::loadFile (values longer than
// maxReadLength stay on disk) and returns the file's stamp in stamp. A file
// that must not be read at all (not a regular file, nested too deep) fails
// with the reason in hazard as well.
OFCondition LoadDicomFile(DcmFileFormat& ff, const std::string& path, Uint32 maxReadLength,
                          solvane::FileStamp* stamp, QString* hazard = nullptr);
