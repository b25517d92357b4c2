/*
 * Turns brace lists of points into presets and splits packed 0xAARRGGBB table entries into
 * channels for comparison.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Views/Render/TransferFunctionsDialog.h"

namespace tftest {

struct C
{
    float cx;
    int r, g, b;
};

struct O
{
    float cx, cy;
    float opacity = 0.0f;
};

inline TfPreset MakePreset(std::initializer_list<C> colors, std::initializer_list<O> opacities)
{
    TfPreset p;
    // Points keep the caller's order, with no sorting, clamping or merging, so tests can pass
    // duplicate or non-finite columns.
    for (const C& c : colors) {
        TfColorPoint pt;
        pt.cx = c.cx;
        pt.r = c.r;
        pt.g = c.g;
        pt.b = c.b;
        p.colors.push_back(pt);
    }
    for (const O& o : opacities) {
        TfOpacityPoint pt;
        pt.cx = pt.ox = o.cx;
        pt.cy = pt.oy = o.cy;
        // Not derived from cy: an omitted opacity stays 0 even on an opaque row.
        pt.opacity = o.opacity;
        p.opacities.push_back(pt);
    }
    return p;
}

// The unsigned shift leaves only the top byte, so no mask is needed: 0xFF0A141E gives 255.
inline int Alpha(quint32 e) { return int(e >> 24); }
inline int Red(quint32 e) { return int((e >> 16) & 0xFF); }
inline int Green(quint32 e) { return int((e >> 8) & 0xFF); }
inline int Blue(quint32 e) { return int(e & 0xFF); }

} // namespace tftest
