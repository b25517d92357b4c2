#pragma once

#include <functional>

#include <QRect>

#include "Views/MPR/MprSliceCamera.h"

namespace gfx {
class Device;
class Effect;
} // namespace gfx

// Draws the orientation glyph of one frame (cube, axes, arrowheads) with the
// effect's "MiniAxis" technique and hands each visible letter to drawLetter.
// Leaves the glyph's matrices in the effect.
void DrawMiniAxisGlyph(gfx::Device& dev, gfx::Effect& fx, const MiniAxisFrame& f,
                       const std::function<void(const MiniAxisLetter&)>& drawLetter);

// Where the glyph and its letters lie in the view's client area.
QRect MiniAxisArea(const MiniAxisFrame& f);
