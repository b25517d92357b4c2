/*
 * Turns a DICOMDIR into a list of image files for the volume reader. DicomDirRecords indexes the
 * flat record sequence by file offset and follows the offset links from entity to entity.
 * ReadDicomDir walks patients, studies and series that way and compares the file IDs it reached
 * with those the sequence lists. If none is missing, it takes the images of the wanted series and
 * any files named higher up; otherwise it takes every listed file. The files then go to
 * readDicomFiles, along with the instances the records name for each.
 */
#include "Utils/DicomRead/DicomDirWalk.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdirrec.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomFileIds.h"
#include "Utils/DicomFileStream.h"
#include "Utils/DicomRead/ReadCommon.h"

namespace solvane::dicomread {

// Sorts the records into those in use and those retired, both keyed by file offset, the value the
// links are made of. The pointers kept here belong to the dataset, which must outlive this object.
DicomDirRecords::DicomDirRecords(DcmDataset* ds)
{
    ds->findAndGetUint32(DCM_OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity, m_root);
    DcmSequenceOfItems* records = nullptr;
    if (ds->findAndGetSequence(DCM_DirectoryRecordSequence, records).bad() || !records)
        return;
    for (unsigned long i = 0; i < records->card(); ++i) {
        DcmItem* item = records->getItem(i);
        auto* record = dynamic_cast<DcmDirectoryRecord*>(item);
        if (!record)
            continue;
        // The starting value makes a record without the flag count as in use; only an explicit 0
        // retires it.
        Uint16 inUse = 0xFFFF;
        if (item->findAndGetUint16(DCM_RecordInUseFlag, inUse).good() && inUse == 0) {
            // Retired records are kept apart instead of dropped, because a chain may still run
            // through one and its next link is needed to go on.
            m_retiredAt.emplace(record->getFileOffset(), item);
            continue;
        }
        m_inUse.push_back(item);
        m_atOffset.emplace(record->getFileOffset(), item);
    }
}

// Gives each file ID of the in-use records once, in sequence order and without using any link.
// That makes it the measure of what the links should reach.
std::vector<std::string> DicomDirRecords::ListedFileIds() const
{
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    for (DcmItem* record : m_inUse) {
        OFString id;
        // The array form returns all components of the ID joined by backslashes, where the plain
        // string form would give only the first.
        if (record->findAndGetOFStringArray(DCM_ReferencedFileID, id).good() && !id.empty()
            && seen.insert(id.c_str()).second)
            ids.push_back(id.c_str());
    }
    return ids;
}

std::vector<DcmItem*> DicomDirRecords::Below(DcmItem* record)
{
    // A record without a lower level leaves 0 here, for which Entity returns an empty list.
    Uint32 lower = 0;
    record->findAndGetUint32(DCM_OffsetOfReferencedLowerLevelDirectoryEntity, lower);
    return Entity(lower);
}

// Follows the next links from offset and returns the in-use records in link order. Two guards stop
// damaged links: here catches a loop within this chain, retired records included, and m_walked
// catches a record already given out by an earlier call. With links 100 to 200 and back to 100,
// two records come back. As m_walked is never reset here, asking for the same entity again yields
// nothing.
std::vector<DcmItem*> DicomDirRecords::Entity(Uint32 offset)
{
    std::vector<DcmItem*> out;
    std::unordered_set<Uint32> here;
    while (offset != 0 && here.insert(offset).second) {
        DcmItem* record = nullptr;
        const auto found = m_atOffset.find(offset);
        // A retired record still linked is passed over, its next taken.
        if (found == m_atOffset.end()) {
            // An offset at which no record starts, in use or retired, ends the chain; what was
            // gathered so far is still returned.
            record = RetiredAt(offset);
            if (!record)
                break;
        } else if (m_walked.insert(found->second).second) {
            out.push_back(found->second);
            record = found->second;
        } else {
            break;
        }
        // Set to 0 before the lookup so that a record without a next link ends the loop.
        offset = 0;
        record->findAndGetUint32(DCM_OffsetOfTheNextDirectoryRecord, offset);
    }
    return out;
}

DcmItem* DicomDirRecords::RetiredAt(Uint32 offset) const
{
    const auto found = m_retiredAt.find(offset);
    return found == m_retiredAt.end() ? nullptr : found->second;
}

} // namespace solvane::dicomread

using namespace solvane::dicomread;

// The DICOMDIR walk: patients, their studies, their series and the images
// of each, read from its records; the files of the series asked for (or of
// every series) go to the series read.
bool DcmtkVolumeReader::ReadDicomDir(const std::string& path, const QString& shownPath,
                                     const std::string& seriesInstanceUID, QProgressDialog* progress)
{
    // Read once, through the checked open every DICOM file takes.
    DcmFileFormat dicomDir;
    QString hazard;
    const OFCondition loaded = LoadDicomFile(dicomDir, path, 4096, nullptr, &hazard);
    // Checked before the load result, so the particular reason is reported and not the general
    // "not a DICOMDIR".
    if (!hazard.isEmpty())
        return Fail(hazard);
    if (loaded.bad() || !dicomDir.getDataset()->tagExists(DCM_DirectoryRecordSequence))
        return Fail(tr("%1: not a DICOMDIR").arg(shownPath));
    // File IDs are resolved against the DICOMDIR's own folder. "/disc/DICOMDIR" gives "/disc",
    // "/DICOMDIR" gives "/" because at least one character is kept, and a bare name gives ".".
    const auto cut = path.rfind('/');
    DicomFileIdResolver resolver(cut == std::string::npos ? QStringLiteral(".")
                                                          : Q(path.substr(0, std::max<std::size_t>(cut, 1))));
    DicomDirRecords records(dicomDir.getDataset());
    std::vector<std::string> files;
    // The links between the records may leave some out without a word; the
    // sequence lists them all.
    const std::vector<std::string> listed = records.ListedFileIds();
    std::vector<std::pair<DcmItem*, std::vector<DcmItem*>>> series;  // taken series and their images
    // Some disc writers link the root, a patient or a study straight to its
    // images: what a record above the series names is read all the same,
    // its series told by the file itself.
    std::vector<DcmItem*> aboveSeries;
    std::unordered_set<std::string> reached;
    // Marks the record's file ID as reached and tells whether it had one. The walk covers all
    // series, even when one is asked for, since the count of lost images is made over the whole
    // list.
    const auto note = [&](DcmItem* record) {
        OFString id;
        if (record->findAndGetOFStringArray(DCM_ReferencedFileID, id).bad() || id.empty())
            return false;
        reached.insert(id.c_str());
        return true;
    };
    for (DcmItem* patient : records.Root()) {
        if (note(patient))
            aboveSeries.push_back(patient);
        qCDebug(lcDicomRead) << "Patient Name : " << GetTagValue(patient, DCM_PatientName).c_str();
        for (DcmItem* study : records.Below(patient)) {
            if (note(study))
                aboveSeries.push_back(study);
            qCDebug(lcDicomRead) << "Study, UID : " << GetTagValue(study, DCM_StudyInstanceUID).c_str();
            qCDebug(lcDicomRead) << "Study Description : " << GetTagValue(study, DCM_StudyDescription).c_str();
            for (DcmItem* serie : records.Below(study)) {
                if (note(serie))
                    aboveSeries.push_back(serie);
                // Below gives out a record only once, so the images are stored with their series
                // here; a second call later would come back empty.
                std::vector<DcmItem*> images = records.Below(serie);
                for (DcmItem* image : images)
                    note(image);
                series.emplace_back(serie, std::move(images));
            }
        }
    }
    // Counts the listed IDs that the walk never met. With 120 listed and 117 reached, lost is 3
    // and the links are not relied on for any series.
    const std::size_t lost = std::size_t(
        std::count_if(listed.begin(), listed.end(), [&](const std::string& id) { return !reached.count(id); }));
    // Filled only when links are damaged, and given as a warning only once the read has succeeded.
    QString damagedLinks;
    const auto outside = [&](const std::string& fileId) {
        return Fail(tr("%1: its image \"%2\" lies outside the DICOMDIR's folder; it is not read, nor is the series.")
                        .arg(shownPath, Q(fileId)));
    };
    // A file is read once, however many records name it; the images they
    // name it for are weighed against it once its series is known.
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, std::vector<std::string>> namedFor;
    // Adds a file on its first mention only, but notes the instance UID of each record naming it,
    // so several images in one file are all remembered. Padding is trimmed first, and blank or
    // repeated UIDs are not added.
    const auto take = [&](const QString& path, DcmItem* record) {
        std::string file = QFile::encodeName(path).toStdString();
        OFString uid;
        if (record->findAndGetOFString(DCM_ReferencedSOPInstanceUIDInFile, uid).good()) {
            const std::string instance = TrimString(uid.c_str(), kBlanks);
            std::vector<std::string>& images = namedFor[file];
            if (!instance.empty() && std::find(images.begin(), images.end(), instance) == images.end())
                images.push_back(instance);
        }
        if (taken.insert(file).second)
            files.push_back(std::move(file));
    };
    if (lost > 0) {
        damagedLinks = tr("%1: the links between its records are damaged and reach %2 of the %3 images it lists; "
                          "the images were taken from its list instead.")
                           .arg(shownPath)
                           .arg(listed.size() - lost)
                           .arg(listed.size());
        // With broken links a record cannot be tied to its series, so files of all series are
        // taken here, whichever was asked for. The wanted UID is passed on to readDicomFiles with
        // them.
        for (DcmItem* record : records.InUse()) {
            OFString fileId;
            if (record->findAndGetOFStringArray(DCM_ReferencedFileID, fileId).bad() || fileId.empty())
                continue;
            const DicomFileIdResolver::Result resolved = resolver.Resolve(fileId.c_str());
            if (resolved.outside)
                return outside(fileId.c_str());
            take(resolved.path, record);
        }
    }
    // Runs only with whole links, so the files come either from the list above or from the walk,
    // never from both.
    for (std::size_t r = 0; lost == 0 && r < series.size(); ++r) {
        DcmItem* serie = series[r].first;
        const std::string uid = GetTagValue(serie, DCM_SeriesInstanceUID);
        // An empty UID asks for every series; otherwise the record's UID must match exactly.
        if (!seriesInstanceUID.empty() && uid != seriesInstanceUID)
            continue;
        qCDebug(lcDicomRead) << "Series, Instance UID : " << uid.c_str();
        qCDebug(lcDicomRead) << "Series Description : " << GetTagValue(serie, DCM_SeriesDescription).c_str();
        qCDebug(lcDicomRead) << "Modality : " << GetTagValue(serie, DCM_Modality).c_str();
        for (DcmItem* image : series[r].second) {
            OFString fileId;
            if (image->findAndGetOFStringArray(DCM_ReferencedFileID, fileId).bad()) {
                qCDebug(lcDicomRead) << "Can't retrieve DCM_ReferencedFileID from DICOMDIR file!";
                continue;
            }
            const DicomFileIdResolver::Result resolved = resolver.Resolve(fileId.c_str());
            // Left out, the image would leave a gap the series could not show.
            if (resolved.outside)
                return outside(fileId.c_str());
            take(resolved.path, image);
        }
    }
    // These files are taken whichever series was asked for, as their records stand above any
    // series. The lookup needs no check, since note let in only records with a file ID.
    for (std::size_t r = 0; lost == 0 && r < aboveSeries.size(); ++r) {
        OFString fileId;
        aboveSeries[r]->findAndGetOFStringArray(DCM_ReferencedFileID, fileId);
        const DicomFileIdResolver::Result resolved = resolver.Resolve(fileId.c_str());
        if (resolved.outside)
            return outside(fileId.c_str());
        take(resolved.path, aboveSeries[r]);
    }
    if (files.empty())
        return Fail(seriesInstanceUID.empty()
                        ? tr("%1: the DICOMDIR names no image.").arg(shownPath)
                        : tr("%1: the DICOMDIR names no image of the series %2.").arg(shownPath,
                                                                                     Q(seriesInstanceUID)));
    // Must be in place before readDicomFiles runs, as the map is handed over through the member
    // and not as an argument.
    m_imagesNamedFor = std::move(namedFor);
    // Empties the member on every way out, an exception included, so the names of this DICOMDIR
    // cannot be held against files of a later read.
    struct Forget
    {
        std::unordered_map<std::string, std::vector<std::string>>& map;
        ~Forget() { map.clear(); }
    } forget{m_imagesNamedFor};
    if (readDicomFiles(files, seriesInstanceUID, false, progress)) {
        if (!damagedLinks.isEmpty())
            Warn(damagedLinks);
        return true;
    }
    // Only the case of no images at all gets a message in terms of the DICOMDIR. Any other failure
    // returns false with no further message from here.
    if (m_noImages)
        return Fail(tr("%1: none of the %2 files the DICOMDIR names holds a DICOM image.")
                        .arg(shownPath)
                        .arg(files.size()));
    return false;
}
