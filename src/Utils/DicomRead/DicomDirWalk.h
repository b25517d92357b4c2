#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dcmtk/dcmdata/dcdatset.h>

namespace solvane::dicomread {

// The records of a DICOMDIR as its file holds them, and the tree their
// offsets link, built here rather than by DCMTK's own DICOMDIR class: that
// opens the file again by its name (a FIFO put there since would block the
// read) and writes the file back when it finds something to mend. Records
// retired by their in-use flag (0000H, an image deleted from the disc the
// way the standard allows) are in neither.
class DicomDirRecords
{
public:
    explicit DicomDirRecords(DcmDataset* ds);

    // The file IDs of the records in use, in the sequence's order, whatever
    // the links between them say; each once.
    std::vector<std::string> ListedFileIds() const;
    // The records in use, in the sequence's order.
    const std::vector<DcmItem*>& InUse() const { return m_inUse; }

    // The records of the root entity.
    std::vector<DcmItem*> Root() { return Entity(m_root); }
    // The records of the entity one level below record.
    std::vector<DcmItem*> Below(DcmItem* record);

private:
    // The records in use along the next links from offset; a record is
    // reached once in the whole walk, so links in a ring end.
    std::vector<DcmItem*> Entity(Uint32 offset);
    DcmItem* RetiredAt(Uint32 offset) const;

    Uint32 m_root = 0;
    std::vector<DcmItem*> m_inUse;
    std::unordered_map<Uint32, DcmItem*> m_atOffset;
    std::unordered_map<Uint32, DcmItem*> m_retiredAt;
    std::unordered_set<DcmItem*> m_walked;
};

} // namespace solvane::dicomread
