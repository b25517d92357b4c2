#pragma once

#include <QPoint>

#include "Views/Volume/LitVolumeView.h"

class MPRSliceView;
class QPushButton;

// The 3D view of the MPR work space: the volume lit with the current 3D
// preset, the checked slice planes with their outlines, the fixtures, the
// glyph and the border; the mouse turns, zooms and pans the MPR camera
// (the application's second).
class MPRVolumeView : public LitVolumeView
{
    Q_OBJECT

public:
    explicit MPRVolumeView(QWidget* parent = nullptr);
    ~MPRVolumeView() override;

    void SetEffectMatrices();
    void DrawVolume(bool move);
    void DrawFrame();
    void ResetCamera();
    void ResetCameraAndRefresh();

    void UpdateHover(QPoint p);
    // What the pointer's place alone sets (the view in use, its hover, the
    // capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p);
    void Zoom(float delta);
    // S_OK (true) when the ray under the cursor met the volume surface; runs
    // only while a fixture is selected.
    bool PickVolumePoint(float x, float y);
    void RotateByDrag(QPoint p);
    void HandleMouseMove(QPoint p);

    void DrawPlaneOutlines();
    void DrawSlicePlanes();
    void DrawAxialPlane();
    void DrawSagittalPlane();
    void DrawCoronalPlane();
    void DrawFixtures();
    void DrawFixturePreview();
    void DrawPlacedFixtures();
    void DrawNerveCanals();
    // The double click's placement of the waiting implant at the last
    // surface pick: fixture, abutment and crown, outlines and one undo record.
    void PlaceFixtureAtPick();

    float m_fVolumeOpacity = 1.0f;
    int m_bLeftDown = 0;
    int m_bRightDown = 0;
    int m_bMiddleDown = 0;
    int m_bMouseInside = 0;
    int m_bCaptureArmed = 0;
    int m_bPickHit = 0;
    bool m_bDragging = false;
    QPoint m_ptLast;
    QPoint m_ptRotateAnchor;
    gfx::Vec3 m_vPickOrigin;
    gfx::Vec3 m_vPickDir;
    gfx::Vec3 m_vPickPoint;
    gfx::Vec3 m_vPickPointModel;

public slots:
    // One frame; move asks for the lighter volume drawn while the mouse drags.
    void Render(bool move = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The application's large font, as the slice views' letters.
    gfx::Font* GlyphFont() override;

private:
    void DrawSlicePlane(const gfx::Vec3 corners[4], int axis, const gfx::Vec4& outline);
    void DrawCheckedPlane(const MPRSliceView* view, const QPushButton* check, int axis, const gfx::Vec4& outline);
};
