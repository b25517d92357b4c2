#pragma once

#include "platform/gfx/Math.h"

// The height range chosen with the two lines of the height-range view, as
// fractions of the volume's height from its bottom. Plain code: the view
// supplies the lines' and the track's screen positions.
struct PanoramaHeightRange
{
    float m_fTop = 1.0f;
    float m_fBottom = 0.0f;
    float m_fTrackTop = 0.0f;    // screen y of the volume's top
    float m_fTrackBottom = 0.0f; // screen y of the volume's bottom
    gfx::Vec2 m_ptTopLine[2];
    gfx::Vec2 m_ptBottomLine[2];
    int m_bDragTop = 0;
    int m_bDragBottom = 0;

    // Grabs a line within 5 px; the bottom line wins where both are.
    void Press(float x, float y);
    void Release() { m_bDragTop = m_bDragBottom = 0; }
    // Moves the grabbed line to y; false when no line is grabbed, so a move
    // over the view without a drag changes nothing.
    bool Drag(float y);
    float Zoom(float fullZoom) const { return (m_fTop - m_fBottom) * fullZoom; }
    // World z of the middle of the range.
    float Centre(float extentZ) const { return extentZ / 2 * m_fBottom + (-extentZ / 2) * (1 - m_fTop); }
};
