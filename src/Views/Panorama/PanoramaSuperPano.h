#pragma once

#include "Views/Panorama/PanoramaImageView.h"
#include "Views/Panorama/PanoramaReformation.h"

class PanoramaView;

// The thick-slab panorama: the whole band between the offset curves in
// place of one layer, sharing the panel's panorama view's lines, zoom and pan.
class PanoramaSuperPano : public PanoramaImageView
{
    Q_OBJECT

public:
    explicit PanoramaSuperPano(QWidget* parent = nullptr);
    ~PanoramaSuperPano() override;

    void RenderScene() override;
    void SetEffectMatrices();
    void DrawSuperPanoImage();
    // Quads over the band: tex at offset curve 1, tex2 at offset curve 2.
    bool BuildImageQuads(std::vector<PanoramaReformation::Vertex>& out) const;
    void DrawSectionLines();
    void UpdateHoverState(QPoint p);
    void MoveCrossSectionLine(QPoint p);
    // Both buttons held on the section line: tilts it about its crossing,
    // from whichever of the panel's two panoramic views is shown.
    void RotateCrossSectionLine(QPoint p);
    bool UpdateAxialLine();
    void ResetViewport();
    // The reference panorama view of the panel that holds this view.
    PanoramaView* Reference() const;

    // Placed parts flattened onto the image plane, and the stored canals.
    void DrawFixtures();
    void DrawAbutments();
    void DrawCrowns();
    void DrawNerves();

    // Left press: the first fixture with a drawn vertex within 6 px.
    void PickFixture(QPoint p);
    // Moves the picked fixture to the column and height under the pointer.
    void DragFixture(QPoint p);
    // Where a fixture dragged to pixel (x, y) stands: the column under it on
    // the current layer (held to the end columns) and the image height there
    // (held to the image's top and bottom).
    static gfx::Vec3 FixtureDragTarget(const std::vector<CurveSample>& columns, const float rect[4],
                                       const gfx::Vec3 corners[4], float x, float y);

    gfx::Vec3 m_vecImageBounds[4];
    float m_fRotAngle = 0.0f;
    float m_fRangeHigh = 1.0f; // fractions of the volume height shown
    float m_fRangeLow = 0.0f;
    bool m_bFixturePicked = false;

protected:
    // The whole band, of which the chosen height range is shown.
    const gfx::Vec3* WholeImageCorners() const override { return m_vecImageBounds; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void NotifyManager(int event, int value);
    // Places the reference's section line from the axial view's indices and the tilt.
    void PlaceReferenceLine();
    // The panorama outlines of implant i (fixture, abutment, crown) after a move.
    void ProjectImplant(int i);
    // The selected implant moved or another became selected.
    void ImplantChanged();
    // A part's outline with every depth set to the image plane's.
    void DrawFlattened(const std::vector<gfx::Vec3>& outline, const gfx::Vec4& colour);
    std::vector<PanoramaReformation::Vertex> m_quads;
    std::vector<gfx::Vec3> m_flat; // reused between parts
    gfx::Vec3 m_vecShownCorner[4]; // image corners of the last picture
};
