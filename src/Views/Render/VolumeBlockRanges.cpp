/*
 * Reduces a volume's texels to one lowest and highest value per block of eight texels a side. The
 * builder's constructor sets every range to empty, AddSlices widens the ranges through Fold, and
 * Finish adds the border value to the outer blocks and hands the result over. Fold takes one texel
 * row at a time, gets that row's range per x block from RowRanges, and merges it into each block
 * that the row touches in y and z. ReadVolumeBlockRanges runs the same sequence over a locked
 * texture.
 */
#include "Views/Render/VolumeBlockRanges.h"

#include "platform/gfx/Device.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int B = kVolumeRangeBlock;

// Moves 0..65535 to -32768..32767, so a texel of 33768 stands for 1000. The order of values is
// kept, which lets the callers compare raw texels and convert only the results.
float ValueOf(quint16 t) { return float(t) - 32768.0f; }
float ValueOf(float t) { return t; }

// The range each x block of one texel row reads: its own texels and one beyond each side.
template <typename Texel>
void RowRangesLoop(const Texel* p, int w, int bx, float* lo, float* hi)
{
    for (int b = 0; b < bx; ++b) {
        // The last block may be short: a row of 20 texels has blocks starting at 0, 8 and 16, and
        // the third ends at 20 with no right neighbour to read.
        const int xs = b * B, xe = std::min(w, xs + B);
        Texel a = p[xs], c = p[xs];
        for (int x = xs + 1; x < xe; ++x) {
            a = std::min(a, p[x]);
            c = std::max(c, p[x]);
        }
        if (xs > 0) {
            a = std::min(a, p[xs - 1]);
            c = std::max(c, p[xs - 1]);
        }
        if (xe < w) {
            a = std::min(a, p[xe]);
            c = std::max(c, p[xe]);
        }
        lo[b] = ValueOf(a);
        hi[b] = ValueOf(c);
    }
}

// The same for 16-bit texels, the texture of nearly every study, in passes
// the vector unit runs: each texel's range with its two neighbours, then
// blocks of B of those, by halves. Built for the vector unit the processor has.
__attribute__((target_clones("avx2", "default"))) void RowRanges16(const quint16* p, int w, int bx, float* lo,
                                                                   float* hi)
{
    static_assert(B == 8, "blocks of eight texels");
    // The halving passes need whole blocks, and the end texels need a neighbour, so other widths
    // take the plain loop, which gives the same ranges.
    if (w < 2 || w % B != 0 || bx != w / B) {
        RowRangesLoop(p, w, bx, lo, hi);
        return;
    }
    // Each thread's rows, reused: the texel ranges, then those of 2, 4 and 8.
    thread_local std::vector<quint16> buffer;
    buffer.resize(std::size_t(w) * 4);
    quint16* mn = buffer.data();
    quint16* mx = mn + w;
    quint16* mn2 = mx + w;
    quint16* mx2 = mn2 + w / 2;
    // The first and last texels have one neighbour each, so they are handled apart from the loop,
    // which would otherwise read outside the row.
    mn[0] = std::min(p[0], p[1]);
    mx[0] = std::max(p[0], p[1]);
    for (int x = 1; x < w - 1; ++x) {
        mn[x] = std::min(std::min(p[x - 1], p[x]), p[x + 1]);
        mx[x] = std::max(std::max(p[x - 1], p[x]), p[x + 1]);
    }
    mn[w - 1] = std::min(p[w - 2], p[w - 1]);
    mx[w - 1] = std::max(p[w - 2], p[w - 1]);
    // Pairs, back and forth between the two rows: blocks of 2, 4, 8.
    const auto halve = [](const quint16* in, quint16* out, int n, bool low) {
        for (int i = 0; i < n; ++i)
            out[i] = low ? std::min(in[2 * i], in[2 * i + 1]) : std::max(in[2 * i], in[2 * i + 1]);
    };
    // With w = 16, the 16 texel ranges become 8, then 4, then 2, one per block. Each entry already
    // includes its neighbours, so block 1 covers texels 7 to 16. Three halvings leave the results
    // in mn2 and mx2, not in mn and mx.
    halve(mn, mn2, w / 2, true);
    halve(mx, mx2, w / 2, false);
    halve(mn2, mn, w / 4, true);
    halve(mx2, mx, w / 4, false);
    halve(mn, mn2, w / 8, true);
    halve(mx, mx2, w / 8, false);
    for (int b = 0; b < bx; ++b) {
        lo[b] = ValueOf(mn2[b]);
        hi[b] = ValueOf(mx2[b]);
    }
}

void RowRanges(const quint16* p, int w, int bx, float* lo, float* hi)
{
    RowRanges16(p, w, bx, lo, hi);
}

void RowRanges(const float* p, int w, int bx, float* lo, float* hi)
{
    RowRangesLoop(p, w, bx, lo, hi);
}

// Expects texels to point at slice z0, not at slice 0, and to hold full slices even when only some
// block rows are wanted. Block rows out of range are clamped, but a slice span outside the volume
// is refused whole and changes nothing.
template <typename Texel>
void Fold(std::vector<float>& mm, const int dims[3], const int blocks[3], const Texel* texels, int z0, int count,
          int yb0, int yb1)
{
    const int w = dims[0], h = dims[1], d = dims[2];
    const int bx = blocks[0], by = blocks[1], bz = blocks[2];
    yb0 = std::max(0, yb0);
    yb1 = std::min(by, yb1);
    if (!texels || yb0 >= yb1 || count <= 0 || z0 < 0 || z0 + count > d)
        return;
    // Block row yb reads texel rows yb * B - 1 to yb * B + B.
    const int yFirst = std::max(0, yb0 * B - 1), yLast = std::min(h - 1, yb1 * B);
    std::vector<float> lo(static_cast<size_t>(bx)), hi(static_cast<size_t>(bx));
    for (int z = z0; z < z0 + count; ++z) {
        // A slice next to a block boundary counts for both sides: slices 7 and 8 each go to blocks
        // 0 and 1, slice 3 only to block 0. The clamps keep the first and last slices inside the
        // grid.
        const int zb0 = std::max(0, (z - 1) / B), zb1 = std::min(bz - 1, (z + 1) / B);
        for (int y = yFirst; y <= yLast; ++y) {
            RowRanges(texels + (size_t(z - z0) * size_t(h) + size_t(y)) * size_t(w), w, bx, lo.data(), hi.data());
            // Limits writing to the caller's block rows, although a boundary texel row is read for
            // both neighbouring spans. This keeps concurrent calls with disjoint spans off each
            // other's entries.
            const int ya = std::max(yb0, (y - 1) / B), ye = std::min(yb1 - 1, (y + 1) / B);
            for (int zb = zb0; zb <= zb1; ++zb)
                for (int yb = ya; yb <= ye; ++yb) {
                    // Two floats per block: with 4 x 3 x 2 blocks, zb = 1 and yb = 2 start at (1 *
                    // 3 + 2) * 4 * 2 = 40.
                    float* m = &mm[(size_t(zb) * size_t(by) + size_t(yb)) * size_t(bx) * 2];
                    for (int b = 0; b < bx; ++b) {
                        m[2 * b] = std::min(m[2 * b], lo[size_t(b)]);
                        m[2 * b + 1] = std::max(m[2 * b + 1], hi[size_t(b)]);
                    }
                }
        }
    }
}

} // namespace

VolumeBlockRangeBuilder::VolumeBlockRangeBuilder(int w, int h, int d, gfx::Format format)
    : m_dims{std::max(0, w), std::max(0, h), std::max(0, d)}
    // Outside the box the border reads as 0 in the texel format: faces blend with it.
    , m_border(format == gfx::FMT_L16 ? -32768.0f : 0.0f)
{
    for (int a = 0; a < 3; ++a)
        m_blocks[a] = (m_dims[a] + B - 1) / B;
    m_minMax.resize(size_t(m_blocks[0]) * size_t(m_blocks[1]) * size_t(m_blocks[2]) * 2);
    for (size_t i = 0; i < m_minMax.size(); i += 2) {
        // Starts lowest above highest, so the first value folded in replaces both.
        m_minMax[i] = std::numeric_limits<float>::max();
        m_minMax[i + 1] = std::numeric_limits<float>::lowest();
    }
}

void VolumeBlockRangeBuilder::AddSlices(const quint16* texels, int firstSlice, int count, int firstRow, int endRow)
{
    Fold(m_minMax, m_dims, m_blocks, texels, firstSlice, count, firstRow, endRow);
}

void VolumeBlockRangeBuilder::AddSlices(const float* texels, int firstSlice, int count, int firstRow, int endRow)
{
    Fold(m_minMax, m_dims, m_blocks, texels, firstSlice, count, firstRow, endRow);
}

// Call it last, once all AddSlices calls have returned: the ranges are moved out and the builder
// is left without storage to fold into.
VolumeBlockRanges VolumeBlockRangeBuilder::Finish(quint64 contentVersion)
{
    const int bx = m_blocks[0], by = m_blocks[1], bz = m_blocks[2];
    for (int zb = 0; zb < bz; ++zb)
        for (int yb = 0; yb < by; ++yb)
            for (int b = 0; b < bx; ++b)
                if (zb == 0 || yb == 0 || b == 0 || zb == bz - 1 || yb == by - 1 || b == bx - 1) {
                    float* m = &m_minMax[((size_t(zb) * size_t(by) + size_t(yb)) * size_t(bx) + size_t(b)) * 2];
                    // For 16-bit texels the border is -32768, so an outer block ranging from 100
                    // to 300 becomes -32768 to 300.
                    m[0] = std::min(m[0], m_border);
                    m[1] = std::max(m[1], m_border);
                }
    VolumeBlockRanges out;
    std::copy(m_blocks, m_blocks + 3, out.blocks);
    out.minMax = std::move(m_minMax);
    out.contentVersion = contentVersion;
    m_minMax.clear();
    return out;
}

bool ReadVolumeBlockRanges(gfx::VolumeTexture& volume, VolumeBlockRanges* out)
{
    const gfx::Format format = volume.format();
    // Only these two formats match the casts below, so others are refused before anything is
    // locked, and out stays untouched.
    if (!out || (format != gfx::FMT_L16 && format != gfx::FMT_R32F))
        return false;
    VolumeBlockRangeBuilder builder(volume.width(), volume.height(), volume.depth(), format);
    gfx::LockedBox box;
    if (!volume.lockBox(&box, gfx::LOCK_READONLY))
        return false;
    // The lock packs the texels tightly, as the builder takes them.
    if (format == gfx::FMT_L16)
        builder.AddSlices(static_cast<const quint16*>(box.bits), 0, volume.depth(), 0, builder.BlockRows());
    else
        builder.AddSlices(static_cast<const float*>(box.bits), 0, volume.depth(), 0, builder.BlockRows());
    volume.unlockBox();
    *out = builder.Finish(volume.contentVersion());
    return true;
}
