#include "Utils/DicomRead/SliceOrder.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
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

QString CheckPixelSpacing(const std::vector<SliceFileEntry>& entries, double spacing[2], bool* known)
{
    *known = false;
    const SliceFileEntry* reference = nullptr;
    const SliceFileEntry* without = nullptr;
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
        if (state == 0) {
            if (!without)
                without = &e;
            continue;
        }
        if (state == 2)
            return DcmtkVolumeReader::tr("%1: its pixel spacing \"%2\" is not a usable distance; the file is damaged.")
                .arg(Label(e), text);
        if (!reference) {
            reference = &e;
            std::copy(s, s + 2, spacing);
            continue;
        }
        for (int i = 0; i < 2; ++i)
            if (std::fabs(s[i] - spacing[i]) > std::max(1e-4, 1e-3 * spacing[i]))
                return DcmtkVolumeReader::tr("%1: its pixels are %2 x %3 mm where those of %4 are %5 x %6 mm; slices "
                                             "of different pixel spacing cannot be stacked into one volume, whose "
                                             "lengths would be off on some of them.")
                    .arg(Label(e))
                    .arg(s[1])
                    .arg(s[0])
                    .arg(Label(*reference))
                    .arg(spacing[1])
                    .arg(spacing[0]);
    }
    if (reference && without)
        return DcmtkVolumeReader::tr("%1 states no pixel spacing, where %2 has pixels of %3 x %4 mm: a series of "
                                     "slices with and without a pixel size is mixed, and cannot be stacked into one "
                                     "volume whose lengths are true.")
            .arg(Label(*without), Label(*reference))
            .arg(spacing[1])
            .arg(spacing[0]);
    *known = reference != nullptr;
    return QString();
}

namespace {

// A file name as a run of numbered names: what comes before its last run of
// digits, the number, and what follows.
struct NumberedName
{
    bool numbered = false;
    std::string prefix, suffix;
    long long number = 0;
};

NumberedName NumberOf(const std::string& path)
{
    NumberedName n;
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::size_t end = name.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1])))
        --begin;
    // Beyond 18 digits the number would not fit; no scanner numbers so far.
    if (begin == end || end - begin > 18)
        return n;
    n.numbered = true;
    n.prefix = name.substr(0, begin);
    n.suffix = name.substr(end);
    n.number = std::stoll(name.substr(begin, end - begin));
    return n;
}

// The slices' own naming run: every file one name of prefix, number and
// suffix, each number once. Empty for a multi-frame file (its frames share
// one name) and for names that form no run.
struct NamingRun
{
    bool valid = false;
    std::string prefix, suffix;
    // Number of each slice's file name, in slice order.
    std::vector<long long> numbers;
};

NamingRun RunOf(const std::vector<SliceFileEntry>& entries)
{
    NamingRun run;
    std::unordered_set<long long> seen;
    for (const SliceFileEntry& e : entries) {
        if (e.frames > 1)
            return NamingRun();
        const NumberedName n = NumberOf(e.name);
        if (!n.numbered || !seen.insert(n.number).second)
            return NamingRun();
        if (run.numbers.empty()) {
            run.prefix = n.prefix;
            run.suffix = n.suffix;
        } else if (n.prefix != run.prefix || n.suffix != run.suffix) {
            return NamingRun();
        }
        run.numbers.push_back(n.number);
    }
    run.valid = !run.numbers.empty();
    return run;
}

// Next to slice k, said with its place at an end of the series.
QString NextTo(const std::vector<SliceFileEntry>& entries, std::size_t k)
{
    if (k == 0)
        return DcmtkVolumeReader::tr("next to %1, the first slice of the series").arg(Label(entries[k]));
    if (k + 1 == entries.size())
        return DcmtkVolumeReader::tr("next to %1, the last slice of the series").arg(Label(entries[k]));
    return DcmtkVolumeReader::tr("next to %1").arg(Label(entries[k]));
}

QString Between(const std::vector<SliceFileEntry>& entries, std::size_t a, std::size_t b)
{
    return DcmtkVolumeReader::tr("between %1 and %2").arg(Label(entries[a]), Label(entries[b]));
}

} // namespace

MissingSliceSign SignOfAMissingSlice(const std::vector<SliceFileEntry>& entries,
                                     const std::vector<std::string>& candidates, const std::vector<long>& leftOut)
{
    MissingSliceSign sign;
    if (entries.size() < 2) {
        sign.found = true;
        if (entries.size() == 1)
            sign.where = NextTo(entries, 0);
        return sign;
    }
    // A candidate named in the slices' own run, among them or next to either
    // end: the run says where it would lie.
    const NamingRun run = RunOf(entries);
    if (run.valid) {
        const auto [lo, hi] = std::minmax_element(run.numbers.begin(), run.numbers.end());
        for (const std::string& c : candidates) {
            const NumberedName n = NumberOf(c);
            if (!n.numbered || n.prefix != run.prefix || n.suffix != run.suffix || n.number < *lo - 1
                || n.number > *hi + 1
                || std::find(run.numbers.begin(), run.numbers.end(), n.number) != run.numbers.end())
                continue;
            sign.found = true;
            if (n.number < *lo) {
                sign.where = NextTo(entries, std::size_t(lo - run.numbers.begin()));
            } else if (n.number > *hi) {
                sign.where = NextTo(entries, std::size_t(hi - run.numbers.begin()));
            } else {
                // The named neighbours below and above it.
                std::size_t below = std::size_t(lo - run.numbers.begin()), above = std::size_t(hi - run.numbers.begin());
                for (std::size_t k = 0; k < run.numbers.size(); ++k) {
                    if (run.numbers[k] < n.number && run.numbers[k] > run.numbers[below])
                        below = k;
                    if (run.numbers[k] > n.number && run.numbers[k] < run.numbers[above])
                        above = k;
                }
                sign.where = Between(entries, std::min(below, above), std::max(below, above));
            }
            return sign;
        }
    }
    if (std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; })) {
        const SliceGaps spread = GapsOf(entries);
        if (spread.uneven) {
            std::size_t worst = 0;
            for (std::size_t i = 1; i < spread.gaps.size(); ++i)
                if (std::fabs(spread.gaps[i] - spread.median) > std::fabs(spread.gaps[worst] - spread.median))
                    worst = i;
            sign.found = true;
            sign.where = Between(entries, worst, worst + 1);
            return sign;
        }
    }
    // The instance numbers of the files, each with a slice of its file.
    std::vector<std::pair<long, std::size_t>> instances;
    std::unordered_set<const DcmFileFormat*> files;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (files.insert(entries[k].file.get()).second)
            instances.emplace_back(entries[k].instance, k);
    std::sort(instances.begin(), instances.end());
    long start = instances.front().first;
    for (const long n : leftOut)
        start = std::min(start, n);
    if (start != 0 && start != 1) {
        sign.found = true;
        if (start > 1)
            sign.where = NextTo(entries, instances.front().second);
        return sign;
    }
    for (std::size_t i = 1; i < instances.size(); ++i)
        if (instances[i].first != instances[i - 1].first + 1) {
            sign.found = true;
            if (instances[i].first > instances[i - 1].first + 1)
                sign.where = Between(entries, std::min(instances[i - 1].second, instances[i].second),
                                     std::max(instances[i - 1].second, instances[i].second));
            return sign;
        }
    double stated = 0;
    if (DecimalValue(entries.front().file->getDataset(), DCM_ImagesInAcquisition, 0, stated)
        && stated > double(entries.size() + leftOut.size())) {
        sign.found = true;
        // Numbered from 1 to fewer than stated: the last numbers are missing.
        if (start == 1 && double(instances.back().first) < stated)
            sign.where = NextTo(entries, instances.back().second);
    }
    return sign;
}

QString MissingAtAnEnd(const std::vector<SliceFileEntry>& entries, const std::vector<long>& leftOut)
{
    if (entries.size() < 2
        || std::any_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.frames > 1; }))
        return QString();
    const std::size_t last = entries.size() - 1;
    const double files = double(entries.size() + leftOut.size());
    double stated = 0;
    const bool short_ = DecimalValue(entries.front().file->getDataset(), DCM_ImagesInAcquisition, 0, stated)
        && stated > files && stated <= 1e6;
    // The numbers tell an end where each slice has its own and they run along
    // the slices' order, up or down.
    bool numbered = std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasInstance; });
    bool up = true, down = true;
    for (std::size_t k = 1; numbered && k < entries.size(); ++k) {
        up = up && entries[k].instance > entries[k - 1].instance;
        down = down && entries[k].instance < entries[k - 1].instance;
    }
    numbered = numbered && (up || down);
    QString where;
    if (numbered) {
        long lo = std::min(entries.front().instance, entries.back().instance);
        long hi = std::max(entries.front().instance, entries.back().instance);
        for (const long n : leftOut) {
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
        const long base = lo == 0 ? 0 : 1;
        // A late start the count stated calls whole is the scanner's way of numbering.
        const bool first = lo > 1 && (short_ || stated < 1);
        const bool second = short_ && double(hi) < double(base) + stated - 1;
        const QString low = NextTo(entries, up ? 0 : last), high = NextTo(entries, up ? last : 0);
        if (first && second)
            where = DcmtkVolumeReader::tr("%1, and %2").arg(low, high);
        else if (first)
            where = low;
        else if (second)
            where = high;
        if (where.isEmpty())
            return QString();
        if (!short_)
            return DcmtkVolumeReader::tr("The instance numbers of the slices start at %1: a slice of the series "
                                         "may be missing %2. The series is shown as it is, and may end short "
                                         "there.")
                .arg(lo)
                .arg(where);
    } else if (short_
               && std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; })
               && !GapsOf(entries).uneven) {
        // Evenly placed, the slices lack one at an end; which, nothing tells.
        where = DcmtkVolumeReader::tr("%1, or %2").arg(NextTo(entries, 0), NextTo(entries, last));
    } else {
        return QString();
    }
    return DcmtkVolumeReader::tr("The slices state %1 images in the acquisition where the series has %2: a slice of "
                                 "the series may be missing %3. The series is shown as it is, and may end short "
                                 "there.")
        .arg(qRound64(stated))
        .arg(qRound64(files))
        .arg(where);
}

bool CouldBeASlice(const std::string& path, quint64 size, const std::vector<SliceFileEntry>& entries)
{
    // A name in the slices' own run is the slice of that number, whatever
    // was written over it.
    const NamingRun run = RunOf(entries);
    const NumberedName n = NumberOf(path);
    if (run.valid && n.numbered && n.prefix == run.prefix && n.suffix == run.suffix)
        return true;
    // What a crash or a cut copy leaves is no larger than the slice was: any
    // other file far larger than any of them is none.
    qint64 largest = 0;
    for (const SliceFileEntry& e : entries)
        largest = std::max(largest, e.stamp.size);
    if (largest > 0 && double(size) > 2.0 * double(largest))
        return false;
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const QString shown = QString::fromLatin1(name.c_str());
    // The extensions DICOM files carry, names of numbered images (IM0001,
    // I0000012, CT000123) and UIDs.
    static const QRegularExpression dicomLike(
        QStringLiteral("(\\.(dcm|dicom|dic|ima)$)|(^[a-z]{0,4}[_-]?[0-9]{3,}$)|(^[0-9]+(\\.[0-9]+){3,}$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (dicomLike.match(shown).hasMatch())
        return true;
    std::vector<quint64> sizes;
    for (const SliceFileEntry& e : entries)
        if (e.stamp.size > 0 && (sizes.empty() || e.frames == 1))
            sizes.push_back(quint64(e.stamp.size));
    if (sizes.empty())
        return false;
    std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
    const double typical = double(sizes[sizes.size() / 2]);
    return double(size) >= typical * 0.9 && double(size) <= typical * 1.1;
}

} // namespace solvane::dicomread
