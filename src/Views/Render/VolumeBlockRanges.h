#pragma once

#include "platform/gfx/GfxTypes.h"

#include <QtGlobal>

#include <vector>

namespace gfx {
class VolumeTexture;
}

// Texels a side of the blocks whose value ranges let the lit renderer's rays
// jump what the colour table hides.
constexpr int kVolumeRangeBlock = 8;

// The value range of each block of a volume texture, widened by the texel
// around the block that filtered reads share; the blocks on the box's faces
// also hold what the border reads as. Values as the texels stand for them
// (16-bit texels: the texel less 32768).
struct VolumeBlockRanges
{
    int blocks[3] = {0, 0, 0};
    std::vector<float> minMax;  // (lowest, highest) per block, x fastest, then y, then z
    quint64 contentVersion = 0; // of the texels they were taken from; 0 for none
};

// Builds the ranges from the texels on their way into the texture, a few
// slices at a time, so that nothing has to read the texture back.
class VolumeBlockRangeBuilder
{
public:
    // For a texture of w x h x d texels in format (FMT_L16 or FMT_R32F).
    VolumeBlockRangeBuilder(int w, int h, int d, gfx::Format format);

    // Block rows (along y). Calls for disjoint spans of block rows may run at once.
    int BlockRows() const { return m_blocks[1]; }
    // Folds count whole slices from firstSlice on, packed as the texture holds
    // them, into the blocks of block rows [firstRow, endRow).
    void AddSlices(const quint16* texels, int firstSlice, int count, int firstRow, int endRow);
    void AddSlices(const float* texels, int firstSlice, int count, int firstRow, int endRow);
    // The ranges with the border folded in, for the texture's content version.
    VolumeBlockRanges Finish(quint64 contentVersion);

private:
    int m_dims[3];
    int m_blocks[3];
    float m_border;
    std::vector<float> m_minMax;
};

// The same ranges read back from the texture, for a texture filled without a
// builder. False when the texture can't be read.
bool ReadVolumeBlockRanges(gfx::VolumeTexture& volume, VolumeBlockRanges* out);
