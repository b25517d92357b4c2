#include "Utils/DicomRead/SliceOrder.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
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
    // Where it stands in for the positions, a spacing between slices that
    // cannot be read refuses; else it places nothing and reads as absent.
    if (needsStated && !hasBetween && (!allPositioned || !hasThickness)) {
        error = UnreadableFrameNumber(first, firstFrame, DCM_PixelMeasuresSequence, DCM_SpacingBetweenSlices,
                                      entries.front().name);
        if (!error.isEmpty())
            return 0.0f;
    }
    if (needsStated && hasBetween && !UsableDistance(between))
        return unusable(between);
    if (needsStated && !hasBetween && hasThickness && !UsableDistance(thickness))
        return unusable(thickness);
    // Where the thickness stands in for the spacing, or the numbers give the
    // order, a value that cannot be read places the slices: refused.
    if (needsStated && !hasBetween && !hasThickness) {
        error = UnreadableFrameNumber(first, firstFrame, DCM_PixelMeasuresSequence, DCM_SliceThickness,
                                      entries.front().name);
        if (!error.isEmpty())
            return 0.0f;
    }
    if (!allPositioned && entries.size() > 1) {
        const auto unnumbered = std::find_if(entries.begin(), entries.end(),
                                             [](const SliceFileEntry& e) { return !e.instanceProblem.isEmpty(); });
        if (unnumbered != entries.end()) {
            error = unnumbered->instanceProblem;
            return 0.0f;
        }
        // Of more than one file, one without a number has no place among
        // the others (its frames keep their order within it).
        const auto ownFile = [&](const SliceFileEntry& e) { return e.file != entries.front().file; };
        const auto numbered = [](const SliceFileEntry& e) { return e.hasInstance; };
        if (std::any_of(entries.begin(), entries.end(), ownFile)
            && !std::all_of(entries.begin(), entries.end(), numbered)) {
            if (std::none_of(entries.begin(), entries.end(), numbered)) {
                error = DcmtkVolumeReader::tr("The slices of the series carry neither a usable position nor an "
                                              "instance number (%1 is one of them): their order cannot be told, so "
                                              "the series is not shown.")
                            .arg(Q(entries.front().name));
                return 0.0f;
            }
            const DcmFileFormat* told = nullptr;
            for (const SliceFileEntry& e : entries)
                if (!e.hasInstance && e.file.get() != told) {
                    told = e.file.get();
                    warnings << DcmtkVolumeReader::tr("%1 carries neither a usable position nor an instance number: "
                                                      "its place among the slices of its series cannot be told, and "
                                                      "it was left out.")
                                    .arg(Q(e.name));
                }
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [&](const SliceFileEntry& e) { return !numbered(e); }),
                          entries.end());
        }
    }
    if (!allPositioned) {
        StableSortEntries(entries, [](const SliceFileEntry& a, const SliceFileEntry& b) {
            if (a.instance != b.instance)
                return a.instance < b.instance;
            return a.name != b.name ? a.name < b.name : a.frame < b.frame;
        });
        // Files of one number leave their order to their names: told.
        std::size_t pair = 0, files = 0;
        const DcmFileFormat* counted = nullptr;
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i].instance == entries[i - 1].instance && entries[i].file != entries[i - 1].file) {
                if (files == 0)
                    pair = i;
                files += entries[i - 1].file.get() == counted ? 1 : 2;
                counted = entries[i].file.get();
            }
        if (files == 2)
            warnings << DcmtkVolumeReader::tr("%1 and %2 carry the same instance number (%3) and no usable position: "
                                              "their order cannot be told, and they are stacked by their file names.")
                            .arg(Q(entries[pair - 1].name), Q(entries[pair].name))
                            .arg(entries[pair].instance);
        else if (files > 2)
            warnings << DcmtkVolumeReader::tr("%1 and %2 carry the same instance number (%3) and no usable position, "
                                              "as do %4 other files of the series: their order cannot be told, and "
                                              "they are stacked by their file names.")
                            .arg(Q(entries[pair - 1].name), Q(entries[pair].name))
                            .arg(entries[pair].instance)
                            .arg(files - 2);
        float spacing = 1.0f;
        if (hasBetween)
            spacing = float(between);
        else if (hasThickness)
            spacing = float(thickness);
        qCDebug(lcDicomRead) << "Slices without a usable position: ordered by instance number, spacing" << spacing << "mm";
        if (entries.size() > 1)
            warnings << DcmtkVolumeReader::tr("The slices carry no usable position: they are stacked by their "
                                              "numbers, %1 mm apart.")
                            .arg(double(spacing));
        return spacing;
    }
    StableSortEntries(entries, SliceFileEntry::IsBefore);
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
        qCDebug(lcDicomRead) << "Uneven slice spacing in the series; using the median" << median << "mm";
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

namespace {

// Images one volume could hold side by side: one size, pixel spacing (where
// each file has it in one place) and orientation.
bool SameGeometry(const FileFacts& a, const FileFacts& b)
{
    if (a.rows != b.rows || a.cols != b.cols)
        return false;
    const int sa = a.layout.spacing, sb = b.layout.spacing;
    if (sa >= 0 && sb >= 0 && (sa == 1) != (sb == 1))
        return false;
    for (int i = 0; i < 2 && sa == 1 && sb == 1; ++i)
        if (std::fabs(a.layout.pixelSpacing[i] - b.layout.pixelSpacing[i]) > std::max(1e-4, 1e-3 * b.layout.pixelSpacing[i]))
            return false;
    return !a.hasOrientation || !b.hasOrientation
        || (AngleBetween(a.orientation, b.orientation) <= kMaxTiltDegrees
            && AngleBetween(a.orientation + 3, b.orientation + 3) <= kMaxTiltDegrees);
}

// The places of single-frame images along the normal of reference, in order.
std::vector<double> PlacesOf(const std::vector<const FileFacts*>& images, const FileFacts& reference)
{
    std::vector<double> places;
    if (!reference.hasOrientation)
        return places;
    const double* o = reference.orientation;
    const double n[3] = {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
    for (const FileFacts* f : images)
        if (f->frames == 1 && f->hasPosition)
            places.push_back(n[0] * f->position[0] + n[1] * f->position[1] + n[2] * f->position[2]);
    std::sort(places.begin(), places.end());
    return places;
}

// Closer than this, two slices are at one place.
constexpr double kSamePlaceMm = 0.01;

} // namespace

bool OneVolume(const std::vector<const FileFacts*>& images)
{
    long frames = 0;
    for (const FileFacts* f : images)
        frames += std::max(1, f->frames);
    if (frames < 2
        || !std::all_of(images.begin(), images.end(), [&](const FileFacts* f) { return SameGeometry(*f, *images.front()); }))
        return false;
    const std::vector<double> places = PlacesOf(images, *images.front());
    for (std::size_t i = 1; i < places.size(); ++i)
        if (places[i] - places[i - 1] <= kSamePlaceMm)
            return false;
    return true;
}

bool ApartFrom(const std::vector<const FileFacts*>& images, const std::vector<const FileFacts*>& slices)
{
    if (images.empty() || slices.empty())
        return false;
    const FileFacts& reference = *slices.front();
    if (!std::all_of(images.begin(), images.end(), [&](const FileFacts* f) { return SameGeometry(*f, reference); }))
        return true;
    const std::vector<double> places = PlacesOf(slices, reference);
    for (const double p : PlacesOf(images, reference)) {
        const auto at = std::lower_bound(places.begin(), places.end(), p - kSamePlaceMm);
        if (at != places.end() && *at <= p + kSamePlaceMm)
            return true;
    }
    return false;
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
        unsigned long values = 0;
        // Taken on the loading thread where the file has it in one place.
        int state = e.frame == 0 ? e.layout.spacing : -1;
        if (state >= 0) {
            std::copy(e.layout.pixelSpacing, e.layout.pixelSpacing + 2, s);
            text = e.layout.spacingText;
            values = e.layout.spacingValues;
        } else {
            DcmDataset* ds = e.file->getDataset();
            state = !DecimalHolder(ds, e.frame, DCM_PixelMeasuresSequence, DCM_PixelSpacing) ? 0
                : CheckedDistances(ds, e.frame, DCM_PixelMeasuresSequence, DCM_PixelSpacing, 2, s, text, &values)
                ? 1
                : 2;
        }
        if (state == 0) {
            if (!without)
                without = &e;
            continue;
        }
        if (state == 2)
            return PixelSpacingProblem(Label(e), text, values);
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


// Next to one of two ends, which nothing tells.
QString EitherEnd(const std::vector<SliceFileEntry>& entries, std::size_t a, std::size_t b)
{
    return DcmtkVolumeReader::tr("%1, or %2").arg(NextTo(entries, std::min(a, b)), NextTo(entries, std::max(a, b)));
}

// The slices of one acquisition (indices into the ordered slices, in slice
// order), the instance numbers of the series' other images in it, and the
// Images in Acquisition it states (0: none).
struct Acquisition
{
    std::vector<std::size_t> slices;
    std::vector<long> leftOut;
    long stated = 0;
    bool has = false;  // it has an Acquisition Number: number
    long number = 0;
};

// The number a series' numbering starts from, where one of its acquisitions
// tells it: 0 where one starts at 0, 1 where one is whole from 1; else -1.
int KnownStart(const std::vector<SliceFileEntry>& entries, const std::vector<Acquisition>& acquisitions)
{
    int known = -1;
    for (const Acquisition& a : acquisitions) {
        if (!std::all_of(a.slices.begin(), a.slices.end(), [&](std::size_t k) { return entries[k].hasInstance; }))
            continue;
        long lo = LONG_MAX;
        for (const std::size_t k : a.slices)
            lo = std::min(lo, entries[k].instance);
        for (const long n : a.leftOut)
            lo = std::min(lo, n);
        if (lo == 0)
            return 0;
        if (acquisitions.size() > 1 && lo == 1 && a.stated > 0
            && std::size_t(a.stated) == a.slices.size() + a.leftOut.size())
            known = 1;
    }
    return known;
}

// The acquisitions whose numbers each start anew: where the slices are of
// more than one and their instance numbers repeat from one to the next.
// Else all slices are one run of numbers, and the count stated is the sum
// of each acquisition's.
std::vector<Acquisition> AcquisitionsOf(const std::vector<SliceFileEntry>& entries,
                                        const std::vector<LeftOutImage>& leftOut, int* known)
{
    struct Key
    {
        bool has;
        long number;
        bool operator==(const Key& o) const { return has == o.has && (!has || number == o.number); }
    };
    std::vector<Key> keys;
    std::vector<Acquisition> each;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const Key key{entries[k].hasAcquisition, entries[k].acquisition};
        auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) {
            keys.push_back(key);
            each.emplace_back();
            each.back().has = key.has;
            each.back().number = key.number;
            at = keys.end() - 1;
        }
        Acquisition& a = each[std::size_t(at - keys.begin())];
        a.slices.push_back(k);
        if (a.stated == 0)
            a.stated = entries[k].statedImages;
    }
    bool repeat = false;
    if (each.size() > 1) {
        std::unordered_set<long> seen;
        for (const Acquisition& a : each) {
            std::unordered_set<long> own;
            for (const std::size_t k : a.slices)
                if (entries[k].hasInstance)
                    own.insert(entries[k].instance);
            for (const long n : own)
                repeat = repeat || !seen.insert(n).second;
        }
    }
    for (const LeftOutImage& o : leftOut)
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == Key{o.hasAcquisition, o.acquisition} || each.size() == 1)
                each[i].leftOut.push_back(o.instance);
    // One count on every file that covers the series (some scanners number
    // an acquisition a slice) is the series', not each acquisition's.
    const long total = long(entries.size() + leftOut.size());
    const bool seriesCount = each.size() > 1 && each.front().stated >= total
        && std::all_of(each.begin(), each.end(), [&](const Acquisition& a) { return a.stated == each.front().stated; });
    *known = KnownStart(entries, each);
    if (repeat) {
        if (seriesCount)
            for (Acquisition& a : each)
                a.stated = 0;
        return each;
    }
    Acquisition all;
    for (std::size_t k = 0; k < entries.size(); ++k)
        all.slices.push_back(k);
    for (const LeftOutImage& o : leftOut)
        all.leftOut.push_back(o.instance);
    // Of more than one, the count is known where each states its own.
    for (const Acquisition& a : each)
        all.stated += a.stated;
    if (std::any_of(each.begin(), each.end(), [](const Acquisition& a) { return a.stated == 0; }))
        all.stated = 0;
    if (seriesCount)
        all.stated = each.front().stated;
    return {all};
}

// What MissingAtAnEnd tells of one acquisition; named: the series has more
// than one whose numbers start anew.
QString MissingAtAnEndOf(const std::vector<SliceFileEntry>& entries, const Acquisition& a, int known, bool named)
{
    const std::vector<std::size_t>& idx = a.slices;
    if (idx.size() < 2)
        return QString();
    const std::size_t last = idx.size() - 1;
    const double files = double(idx.size() + a.leftOut.size());
    const double stated = double(a.stated);
    const bool short_ = stated > files && stated <= 1e6;
    // The numbers tell an end where each slice has its own and they run along
    // the slices' order, up or down.
    bool numbered = std::all_of(idx.begin(), idx.end(), [&](std::size_t k) { return entries[k].hasInstance; });
    bool up = true, down = true;
    for (std::size_t k = 1; numbered && k < idx.size(); ++k) {
        up = up && entries[idx[k]].instance > entries[idx[k - 1]].instance;
        down = down && entries[idx[k]].instance < entries[idx[k - 1]].instance;
    }
    numbered = numbered && (up || down);
    const QString low = NextTo(entries, idx[up ? 0 : last]), high = NextTo(entries, idx[up ? last : 0]);
    QString where;
    if (numbered) {
        long lo = std::min(entries[idx.front()].instance, entries[idx.back()].instance);
        long hi = std::max(entries[idx.front()].instance, entries[idx.back()].instance);
        for (const long n : a.leftOut) {
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
        const long base = known >= 0 ? known : lo == 0 ? 0 : 1;
        // A late start the count stated calls whole is the scanner's way of numbering.
        const bool first = lo > base && (short_ || stated < 1);
        const bool second = short_ && double(hi) < double(base) + stated - 1;
        if (first && second)
            where = DcmtkVolumeReader::tr("%1, and %2").arg(low, high);
        else if (first)
            where = low;
        else if (second && known < 0 && lo == 1 && files + 1 == stated)
            // One short from 1: a numbering from 1 lost its last, or one from 0 its first.
            where = EitherEnd(entries, idx.front(), idx.back());
        else if (second)
            where = high;
        if (where.isEmpty())
            return QString();
        if (!short_ && named && !a.has)
            return DcmtkVolumeReader::tr("The instance numbers of the slices of the series without an acquisition "
                                         "number start at %1: a slice of the series may be missing %2. The series is "
                                         "shown as it is, and may end short there.")
                .arg(lo)
                .arg(where);
        if (!short_ && named)
            return DcmtkVolumeReader::tr("The instance numbers of acquisition %1 start at %2: a slice of the series "
                                         "may be missing %3. The series is shown as it is, and may end short there.")
                .arg(a.number)
                .arg(lo)
                .arg(where);
        if (!short_)
            return DcmtkVolumeReader::tr("The instance numbers of the slices start at %1: a slice of the series "
                                         "may be missing %2. The series is shown as it is, and may end short "
                                         "there.")
                .arg(lo)
                .arg(where);
    } else if (short_ && std::all_of(idx.begin(), idx.end(), [&](std::size_t k) { return entries[k].hasPosition; })
               && !GapsOf(entries).uneven) {
        // Evenly placed, the slices lack one at an end; which, nothing tells.
        where = EitherEnd(entries, idx.front(), idx.back());
    } else {
        return QString();
    }
    if (named && a.has)
        return DcmtkVolumeReader::tr("The slices of acquisition %1 state %2 images in it where it has %3: a slice of "
                                     "the series may be missing %4. The series is shown as it is, and may end short "
                                     "there.")
            .arg(a.number)
            .arg(qRound64(stated))
            .arg(qRound64(files))
            .arg(where);
    const QString told = named
        ? DcmtkVolumeReader::tr("The slices of the series without an acquisition number state %1 images in their "
                                "acquisition where they are %2: a slice of the series may be missing %3. The series "
                                "is shown as it is, and may end short there.")
        : DcmtkVolumeReader::tr("The slices state %1 images in the acquisition where the series has %2: a slice of "
                                "the series may be missing %3. The series is shown as it is, and may end short "
                                "there.");
    return told.arg(qRound64(stated)).arg(qRound64(files)).arg(where);
}

} // namespace

MissingSliceSign SignOfAMissingSlice(const std::vector<SliceFileEntry>& entries,
                                     const std::vector<std::string>& candidates, const std::vector<LeftOutImage>& leftOut)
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
    int known = -1;
    const std::vector<Acquisition> acquisitions = AcquisitionsOf(entries, leftOut, &known);
    for (const Acquisition& a : acquisitions) {
        // The instance numbers of its files, each with a slice of its file.
        std::vector<std::pair<long, std::size_t>> instances;
        std::unordered_set<const DcmFileFormat*> files;
        for (const std::size_t k : a.slices)
            if (files.insert(entries[k].file.get()).second)
                instances.emplace_back(entries[k].instance, k);
        std::sort(instances.begin(), instances.end());
        long start = instances.front().first;
        for (const long n : a.leftOut)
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
        const double stated = double(a.stated);
        const std::size_t images = a.slices.size() + a.leftOut.size();
        if (stated > double(images)) {
            sign.found = true;
            // Numbered from 1 to fewer than stated: the last numbers are
            // missing, or, one short where nothing tells a numbering from 1
            // from one from 0, the first.
            if (start == 1 && double(instances.back().first) < stated)
                sign.where = known != 1 && double(images + 1) == stated
                    ? EitherEnd(entries, instances.front().second, instances.back().second)
                    : NextTo(entries, instances.back().second);
            return sign;
        }
    }
    return sign;
}

QString MissingAtAnEnd(const std::vector<SliceFileEntry>& entries, const std::vector<LeftOutImage>& leftOut)
{
    if (entries.size() < 2
        || std::any_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.frames > 1; }))
        return QString();
    int known = -1;
    const std::vector<Acquisition> acquisitions = AcquisitionsOf(entries, leftOut, &known);
    QStringList told;
    for (const Acquisition& a : acquisitions) {
        const QString t = MissingAtAnEndOf(entries, a, known, acquisitions.size() > 1);
        if (!t.isEmpty())
            told << t;
    }
    return told.join(QLatin1Char(' '));
}

namespace {

// When an acquisition was taken, as far as its first slice says: the date
// (YYYYMMDD) and the time of day (HHMMSS.FFFFFF), each empty where unknown.
struct Acquired
{
    std::string date, time;
};

std::string Without(const std::string& text, const char* dropped)
{
    std::string kept;
    for (const char c : text)
        if (!std::strchr(dropped, c))
            kept += c;
    return kept;
}

// "10:15", "1015" and "101500.000" are one time of day: padded so that
// times compare as their texts.
std::string TimeOfDay(const std::string& text)
{
    const std::string t = Without(TrimString(text, kBlanks), ":");
    const std::size_t point = std::min(t.find('.'), t.size());
    std::string whole = t.substr(0, point), fraction = point < t.size() ? t.substr(point + 1) : std::string();
    const auto digits = [](const std::string& d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 6 || whole.size() % 2 || fraction.size() > 6 || !digits(whole)
        || !digits(fraction))
        return std::string();
    whole.resize(6, '0');
    fraction.resize(6, '0');
    return whole + "." + fraction;
}

std::string DateOf(const std::string& text)
{
    const std::string d = Without(TrimString(text, kBlanks), ".-");
    return d.size() == 8 && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; })
        ? d
        : std::string();
}

Acquired AcquiredAt(DcmItem* ds)
{
    Acquired a;
    OFString v;
    if (ds->findAndGetOFString(DCM_AcquisitionDateTime, v).good()) {
        // Its length counted without the padding: what is shorter than a date
        // leaves the acquisition's date and time to say it.
        const std::string dt = TrimString(v.c_str(), kBlanks);
        if (dt.size() >= 8) {
            a.date = DateOf(dt.substr(0, 8));
            // Without its offset from UTC, which both acquisitions of a scanner share.
            a.time = TimeOfDay(dt.substr(8, dt.find_first_of("+-", 8) - 8));
            return a;
        }
    }
    if (ds->findAndGetOFString(DCM_AcquisitionDate, v).good())
        a.date = DateOf(v.c_str());
    if (ds->findAndGetOFString(DCM_AcquisitionTime, v).good())
        a.time = TimeOfDay(v.c_str());
    return a;
}

struct ScanGroup
{
    bool has = false;
    long number = 0;
    std::vector<std::size_t> slices;
    bool out = false;
};

// 1 where a was taken after b, -1 where before, 0 where nothing tells: by
// their acquisition times where both state one, else by their numbers, else
// by the instance numbers of their slices (a repeat numbered on).
int Later(const std::vector<SliceFileEntry>& entries, const ScanGroup& a, const ScanGroup& b)
{
    const Acquired ta = AcquiredAt(entries[a.slices.front()].file->getDataset());
    const Acquired tb = AcquiredAt(entries[b.slices.front()].file->getDataset());
    if (!ta.date.empty() && !tb.date.empty() && ta.date != tb.date)
        return ta.date > tb.date ? 1 : -1;
    if (!ta.time.empty() && !tb.time.empty() && ta.time != tb.time)
        return ta.time > tb.time ? 1 : -1;
    if (a.has && b.has && a.number != b.number)
        return a.number > b.number ? 1 : -1;
    const auto highest = [&](const ScanGroup& g, long* n) {
        for (const std::size_t k : g.slices) {
            if (!entries[k].hasInstance)
                return false;
            *n = std::max(*n, entries[k].instance);
        }
        return true;
    };
    long na = LONG_MIN, nb = LONG_MIN;
    if (highest(a, &na) && highest(b, &nb) && na != nb)
        return na > nb ? 1 : -1;
    return 0;
}

} // namespace

QStringList LeaveOutRepeatedScans(std::vector<SliceFileEntry>& entries, std::vector<LeftOutImage>& leftOut)
{
    QStringList told;
    if (entries.size() < 4
        || !std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; }))
        return told;
    // Most series hold no two slices at one place: nothing more to weigh.
    constexpr float tolerance = 0.01f;
    std::vector<std::size_t> byPlace(entries.size());
    for (std::size_t k = 0; k < byPlace.size(); ++k)
        byPlace[k] = k;
    std::sort(byPlace.begin(), byPlace.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].position < entries[b].position; });
    const auto samePlace = [&](std::size_t i, std::size_t j) {
        return entries[byPlace[j]].position - entries[byPlace[i]].position <= tolerance;
    };
    bool repeated = false;
    for (std::size_t i = 1; i < byPlace.size() && !repeated; ++i)
        repeated = samePlace(i - 1, i);
    if (!repeated)
        return told;
    std::vector<ScanGroup> groups;
    std::vector<std::size_t> groupOf(entries.size());
    std::map<std::pair<bool, long>, std::size_t> groupKeys;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const SliceFileEntry& e = entries[k];
        const auto [at, added] =
            groupKeys.insert({{e.hasAcquisition, e.hasAcquisition ? e.acquisition : 0}, groups.size()});
        if (added)
            groups.push_back({e.hasAcquisition, e.acquisition, {}, false});
        groups[at->second].slices.push_back(k);
        groupOf[k] = at->second;
    }
    if (groups.size() < 2)
        return told;
    // Of each group, the slices at a place another group also has; a place
    // that many groups share (a damaged series) tells no scan repeated.
    constexpr std::size_t kMostRepeats = 16;
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> shared;  // (group, group): slices of the first
    for (std::size_t i = 0, j = 0; i < byPlace.size(); i = j) {
        std::map<std::size_t, std::size_t> here;  // group: its slices at this place
        for (j = i; j < byPlace.size() && samePlace(i, j); ++j)
            if (here.size() <= kMostRepeats)
                ++here[groupOf[byPlace[j]]];
        if (here.size() < 2 || here.size() > kMostRepeats)
            continue;
        for (const auto& [g, count] : here)
            for (const auto& other : here)
                if (other.first != g)
                    shared[{g, other.first}] += count;
    }
    // An earlier scan most of whose slices lie at the places of a later one
    // is a scan repeated; a single slice is no scan.
    for (const auto& [pair, count] : shared) {
        ScanGroup &a = groups[pair.first], &b = groups[pair.second];
        if (a.out || b.out || a.slices.size() < 2 || b.slices.size() < 2 || 2 * count <= a.slices.size())
            continue;
        if (Later(entries, a, b) >= 0)
            continue;
        a.out = true;
        std::vector<std::size_t> left = a.slices;
        std::sort(left.begin(), left.end(),
                  [&](std::size_t x, std::size_t y) { return SliceFileEntry::IsBefore(entries[x], entries[y]); });
        const QString from = Label(entries[left.front()]), to = Label(entries[left.back()]);
        if (!a.has)
            told << DcmtkVolumeReader::tr("The series holds a repeated scan: the slices of the series without an "
                                          "acquisition number (from %1 to %2) lie at the places of those of the later "
                                          "acquisition %3, and were left out; acquisition %3 is shown.")
                        .arg(from, to)
                        .arg(b.number);
        else if (!b.has)
            told << DcmtkVolumeReader::tr("The series holds a repeated scan: the slices of acquisition %1 (from %2 to "
                                          "%3) lie at the places of the later slices of the series without an "
                                          "acquisition number, and were left out; those are shown.")
                        .arg(a.number)
                        .arg(from, to);
        else
            told << DcmtkVolumeReader::tr("The series holds a repeated scan: the slices of acquisition %1 (from %2 to "
                                          "%3) lie at the places of those of the later acquisition %4, and were left "
                                          "out; acquisition %4 is shown.")
                        .arg(a.number)
                        .arg(from, to)
                        .arg(b.number);
    }
    if (told.isEmpty())
        return told;
    std::vector<SliceFileEntry> kept;
    kept.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const SliceFileEntry& e = entries[k];
        if (!groups[groupOf[k]].out)
            kept.push_back(std::move(entries[k]));
        else if (e.hasInstance && e.frame == 0)
            leftOut.push_back({e.instance, e.hasAcquisition, e.acquisition});
    }
    entries = std::move(kept);
    return told;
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
