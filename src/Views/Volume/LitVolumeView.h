#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/Common/ViewCamera.h"
#include "Views/Measure/MeasurementRecord.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

namespace gfx {
class Device;
class Effect;
class Font;
class LineDrawer;
class Surface;
class SwapChain;
} // namespace gfx

class FixtureObject;
class ViewCamera;
struct NerveCanal;
class solvaneApp;
struct MprSurfacePick;

// What the two lit-volume views (the MPR and the panorama work spaces' 3D
// views) do the same: the swap chain and the frame around their passes, the
// light and orthographic projection, turning and zooming the camera, the
// surface pick, lit meshes, volume-textured planes and world lines, the
// orientation glyph and capture. A member supplies which of the
// application's cameras it turns, its start zoom, the glyph's font, its
// clear colour and its passes.
class LitVolumeView : public QWidget
{
    Q_OBJECT

public:
    ~LitVolumeView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    // The line drawer and the swap chain for the present size (and the
    // member's fonts) on the shared device.
    void InitDevice();
    gfx::SwapChain* SwapChain() const { return m_pSwapChain.get(); }

    void RotateAboutViewX(float angle);
    void RotateAboutViewY(float angle);
    void RotateAboutViewZ(float angle);
    void DrawMiniAxis();
    void CaptureView();

    WId m_hWnd = 0;
    QRect m_rcClient;
    gfx::Matrix m_matProj;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    float m_fZoom; // orthographic height in world units
    OrthoFit m_fit; // the volume kept whole at the home zoom
    float m_fManipulatorScale = 2.0f;

protected:
    // cameraIndex: which of the application's cameras the view turns.
    LitVolumeView(int cameraIndex, float zoom, QWidget* parent);

    ViewCamera* Camera() const;

    // The member's own device objects, made before the line drawer.
    virtual void CreateFonts(gfx::Device&) {}
    // The font of the glyph's letters.
    virtual gfx::Font* GlyphFont() = 0;

    // A new swap chain for the present size; false (nothing to draw) while the
    // device is lost or the view has no area.
    bool MakeSwapChain(solvaneApp& app);
    // Target, clear, viewport and scene begun on the swap chain's back buffer.
    void BeginScene(gfx::Device& dev, gfx::Color clear);
    void PresentScene(gfx::Device& dev);

    // The light (eye: the camera's when null) and the projection of the
    // present zoom; the main effect, or null when there is none to set.
    gfx::Effect* SetLightAndProjection(const gfx::Vec3* eye = nullptr);
    // One step of a left drag: a turn about the view's axes from anchor to
    // the event's point to, which becomes the anchor.
    void TurnByDrag(QPoint& anchor, QPoint to);
    // One step of a right drag.
    void ZoomStep(float delta);
    // The ray through pixel (x, y) and where it meets the surface the view
    // shows; false without a study volume.
    bool PickShownSurface(float x, float y, gfx::Vec3* origin, gfx::Vec3* dir, MprSurfacePick* pick) const;

    // A volume-textured plane's vertex: position and the 3D texture coordinate twice.
    struct PlaneVertex
    {
        gfx::Vec3 pos;
        gfx::Vec3 tex;
        gfx::Vec3 tex2;
    };
    static_assert(sizeof(PlaneVertex) == 36, "plane vertices are 36 bytes");
    // The volume technique with the study's extent, volume and 2D legend, and
    // the device's plane vertex format; fx may be null (device state only).
    void PrepareVolumePlane(gfx::Effect* fx, float alpha);
    void DrawPlaneFan(gfx::Effect& fx, const PlaneVertex* vertices, int count);
    void DrawLineWorld(const gfx::Vec3* points, int count, bool strip, const gfx::Vec4& color);
    // A lit mesh (eye: the light's eye moved into the mesh's own space); the
    // camera's world matrix is set again after it.
    void DrawMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world, const gfx::Vec4& color, int pass,
                  bool eye);
    // The stored nerve canals' tubes in the volume, red and lit from the eye,
    // before the volume is blended over them.
    void DrawNerveTubes(const std::vector<NerveCanal>& nerves);
    // The fixture that waits for its double click, its positions turned half
    // about its own Y axis when flipped (the normals stay).
    static std::vector<MeshVertex> WaitingFixtureMesh(const FixtureObject& f, bool flipped);
    // Text with depth writes off; rect becomes the box it was drawn in.
    static void DrawTextWith(gfx::Font* font, const QString& text, gfx::Rect& rect, unsigned format,
                             gfx::Color color);

    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    gfx::Surface* m_pBackBuffer = nullptr;
    std::unique_ptr<gfx::LineDrawer> m_pLine;

private:
    int m_nCamera;
};
