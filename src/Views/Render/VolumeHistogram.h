#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class VData;

namespace solvane {

// Counts of a study's voxels by texture-scale value (stored * slope +
// intercept + 1024, saturated to 16 bits), over every step-th voxel along
// each axis. Built once per study; a count between two thresholds then
// costs two look-ups.
class VolumeHistogram
{
public:
    // dims: the stored grid; false (and empty) when the volume does not fit.
    bool Build(const VData* volume, const int dims[3], int step, double slope, double intercept, int threads = 0);
    void Clear();
    bool IsEmpty() const { return m_prefix.empty(); }

    // Voxels whose value lies strictly between lower and upper; 0 when
    // lower >= upper.
    std::uint64_t CountBetween(int lower, int upper) const;
    std::uint64_t Total() const { return m_nTotal; }

    // The same count by visiting every voxel (reference for the histogram).
    static std::uint64_t CountDirect(const VData* volume, const int dims[3], int step, double slope,
                                     double intercept, int lower, int upper);

private:
    static constexpr int kLow = -32768;
    static constexpr int kBins = 65536;
    std::vector<std::uint64_t> m_prefix; // voxels with floor(value) below bin b
    std::vector<std::uint64_t> m_exact;  // voxels whose value is exactly the bin's integer
    std::uint64_t m_nTotal = 0;
};

// Formats of the volume read-outs: mm^3 and cc, six significant digits.
QString FormatVolumeMm3(float mm3);
QString FormatVolumeCc(float mm3);

} // namespace solvane
