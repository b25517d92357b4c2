#include "Utils/DicomRead/SliceOrder.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <dcmtk/dcmdata/dcdeftag.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomRead/ReadCommon.h"

namespace solvane::dicomread {

QString Label(const SliceFileEntry& e)
{
    if (e.frames <= 1)
        return Q(e.name);
    return DcmtkVolumeReader::tr("%1 (frame %2)").arg(Q(e.name)).arg(e.frame + 1);
}

double AngleBetween(const double a[3], const double b[3])
{
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la < 1e-9 || lb < 1e-9)
        return 180.0;
    const double c = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / M_PI;
}

SliceGaps GapsOf(const std::vector<SliceFileEntry>& entries)
{
    SliceGaps g;
    for (std::size_t i = 1; i < entries.size(); ++i)
        g.gaps.push_back(entries[i].position - entries[i - 1].position);
    g.sorted = g.gaps;
    std::sort(g.sorted.begin(), g.sorted.end());
    g.median = g.sorted[g.sorted.size() / 2];
    const float tolerance = std::max(1e-3f, std::fabs(g.median) * 0.01f);
    g.uneven = std::fabs(g.sorted.front() - g.median) > tolerance || std::fabs(g.sorted.back() - g.median) > tolerance;
    return g;
}

float OrderSlices(std::vector<SliceFileEntry>& entries, const Float3& normal, QStringList& warnings, QString& error)
{
    const bool normalUsable = Float3::Dot(normal, normal) > 1e-6f;
    const bool allPositioned = normalUsable
        && std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; });
    DcmDataset* first = entries.front().file->getDataset();
    const int firstFrame = entries.front().frame;
    double between = 0, thickness = 0;
    const bool hasBetween =
        FrameDecimal(first, firstFrame, DCM_PixelMeasuresSequence, DCM_SpacingBetweenSlices, 0, between)
        && between > 0;
    const bool hasThickness =
        FrameDecimal(first, firstFrame, DCM_PixelMeasuresSequence, DCM_SliceThickness, 0, thickness)
        && thickness > 0;
    // The stated spacing stands in where positions are missing or one slice
    // has no neighbour: it must then be a distance.
    const auto unusable = [&](double mm) {
        error = DcmtkVolumeReader::tr("%1: its slice spacing \"%2\" mm is not a usable distance; the file is "
                                      "damaged.")
                    .arg(Label(entries.front()))
                    .arg(mm);
        return 0.0f;
    };
    const bool needsStated = !allPositioned || entries.size() < 2;
    if (needsStated && hasBetween && !UsableDistance(between))
        return unusable(between);
    if (needsStated && !hasBetween && hasThickness && !UsableDistance(thickness))
        return unusable(thickness);
    if (!allPositioned) {
        std::stable_sort(entries.begin(), entries.end(), [](const SliceFileEntry& a, const SliceFileEntry& b) {
            if (a.instance != b.instance)
                return a.instance < b.instance;
            return a.name != b.name ? a.name < b.name : a.frame < b.frame;
        });
        float spacing = 1.0f;
        if (hasBetween)
            spacing = float(between);
        else if (hasThickness)
            spacing = float(thickness);
        qWarning() << "Slices without a usable position: ordered by instance number, spacing" << spacing << "mm";
        if (entries.size() > 1)
            warnings << DcmtkVolumeReader::tr("The slices carry no usable position: they are stacked by their "
                                              "numbers, %1 mm apart.")
                            .arg(double(spacing));
        return spacing;
    }
    std::stable_sort(entries.begin(), entries.end(), SliceFileEntry::IsBefore);
    if (entries.size() < 2) {
        // One slice: its own thickness, as for slices without a position.
        if (hasThickness)
            return float(thickness);
        return hasBetween ? float(between) : 1.0f;
    }
    // Checked over all slices: an uneven series gets the median gap.
    const SliceGaps spread = GapsOf(entries);
    const std::vector<float>& gaps = spread.gaps;
    const std::vector<float>& sorted = spread.sorted;
    const float median = spread.median;
    if (spread.uneven) {
        qWarning() << "Uneven slice spacing in the series; using the median" << median << "mm";
        // The gap furthest from the rest, named: a slice missing there, say.
        std::size_t worst = 0;
        for (std::size_t i = 1; i < gaps.size(); ++i)
            if (std::fabs(gaps[i] - median) > std::fabs(gaps[worst] - median))
                worst = i;
        if (median != 0.0f)
            warnings << DcmtkVolumeReader::tr("The slices are unevenly spaced (gaps from %1 mm to %2 mm; %3 mm "
                                              "between %4 and %5); they are shown %6 mm apart, so distances across "
                                              "the slices may be off.")
                            .arg(double(sorted.front()))
                            .arg(double(sorted.back()))
                            .arg(double(gaps[worst]))
                            .arg(Label(entries[worst]), Label(entries[worst + 1]))
                            .arg(double(median));
    }
    if (median == 0.0f) {
        // Most slices repeat another's place: no volume can be built of them.
        std::size_t at = 0;
        while (at + 1 < gaps.size() && gaps[at] != 0.0f)
            ++at;
        error = DcmtkVolumeReader::tr("%1 and %2 lie at the same place, as do %3 of the %4 slices of the series; "
                                      "they cannot be stacked into a volume.")
                    .arg(Label(entries[at]), Label(entries[at + 1]))
                    .arg(std::count(gaps.begin(), gaps.end(), 0.0f) + 1)
                    .arg(entries.size());
        return 0.0f;
    }
    if (!UsableDistance(double(median))) {
        error = DcmtkVolumeReader::tr("%1: its slices lie %2 mm apart, which is not a usable distance; the "
                                      "positions are damaged.")
                    .arg(Label(entries.front()))
                    .arg(double(median));
        return 0.0f;
    }
    return median;
}

QString CheckFrameLayout(const std::vector<SliceFileEntry>& entries, int rows, int cols, int bytesPerVoxel,
                         int bitsStored)
{
    const DcmFileFormat* last = nullptr;
    for (const SliceFileEntry& e : entries) {
        if (e.file.get() == last)
            continue;
        last = e.file.get();
        const FileLayout& l = e.layout;
        if (l.rows != rows || l.cols != cols || l.samples != 1)
            return DcmtkVolumeReader::tr("%1: image size differs from the rest of the series").arg(Q(e.name));
        if (l.allocated != bytesPerVoxel * 8)
            return DcmtkVolumeReader::tr("%1: unsupported pixel format (%2 bits allocated for %3 bits stored)")
                .arg(Q(e.name))
                .arg(l.allocated)
                .arg(bitsStored);
        const std::string& pi = l.photometric;
        if (!pi.empty() && pi != "MONOCHROME1" && pi != "MONOCHROME2")
            return DcmtkVolumeReader::tr("%1: unsupported pixel format (%2)").arg(Q(e.name), Q(pi));
        if (!l.pixelData.isEmpty())
            return l.pixelData;
    }
    return QString();
}

QString CheckPixelSpacing(const std::vector<SliceFileEntry>& entries, const double* reference,
                          const QString& referenceName)
{
    for (const SliceFileEntry& e : entries) {
        double s[2] = {0, 0};
        QString text;
        // Taken on the loading thread where the file has it in one place.
        int state = e.frame == 0 ? e.layout.spacing : -1;
        if (state >= 0) {
            std::copy(e.layout.pixelSpacing, e.layout.pixelSpacing + 2, s);
            text = e.layout.spacingText;
        } else {
            DcmDataset* ds = e.file->getDataset();
            state = !DecimalHolder(ds, e.frame, DCM_PixelMeasuresSequence, DCM_PixelSpacing) ? 0
                : CheckedDistances(ds, e.frame, DCM_PixelMeasuresSequence, DCM_PixelSpacing, 2, s, text) ? 1
                                                                                                           : 2;
        }
        if (state == 0)
            continue;
        if (state == 2)
            return DcmtkVolumeReader::tr("%1: its pixel spacing \"%2\" is not a usable distance; the file is damaged.")
                .arg(Label(e), text);
        if (!reference)
            continue;
        for (int i = 0; i < 2; ++i)
            if (std::fabs(s[i] - reference[i]) > std::max(1e-4, 1e-3 * reference[i]))
                return DcmtkVolumeReader::tr("%1: its pixels are %2 x %3 mm where those of %4 are %5 x %6 mm; slices "
                                             "of different pixel spacing cannot be stacked into one volume, whose "
                                             "lengths would be off on some of them.")
                    .arg(Label(e))
                    .arg(s[1])
                    .arg(s[0])
                    .arg(referenceName)
                    .arg(reference[1])
                    .arg(reference[0]);
    }
    return QString();
}

bool MayLackASlice(const std::vector<SliceFileEntry>& entries)
{
    if (entries.size() < 2)
        return true;
    if (std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; })
        && GapsOf(entries).uneven)
        return true;
    std::vector<long> instances;
    std::unordered_set<const DcmFileFormat*> files;
    for (const SliceFileEntry& e : entries)
        if (files.insert(e.file.get()).second)
            instances.push_back(e.instance);
    std::sort(instances.begin(), instances.end());
    for (std::size_t i = 0; i < instances.size(); ++i)
        if (instances[i] != long(i) + 1)
            return true;
    double stated = 0;
    return DecimalValue(entries.front().file->getDataset(), DCM_ImagesInAcquisition, 0, stated)
        && stated > double(entries.size());
}

} // namespace solvane::dicomread
