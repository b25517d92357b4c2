#pragma once

#include <QPoint>

#include <memory>

#include "Views/Common/ColorScale.h"
#include "Views/Implant/ImplantDensity.h"
#include "Views/Implant/ImplantPerspectiveView.h"

class ImplantDensityView;
namespace gfx {
class IndexBuffer;
class Texture2D;
class VertexBuffer;
} // namespace gfx

// The pose a turning caller has just written into the fixture: the density
// operations read the pose from the fixture itself.
struct FixturePose
{
    gfx::Vec3 m_vAxis;
    gfx::Vec3 m_vCenter;
    gfx::Matrix m_matRotation;
};

// The model view's camera: a perspective view of the fixture's model space
// around a pivot, turned by drags. Window-free.
struct ImplantModelCamera
{
    ImplantModelCamera();
    // 3 units from the pivot on its +y side, looking along -y with z up, unturned.
    void Reset(const gfx::Vec3& pivot);
    // Target to the origin, the drag rotation, then the eye to the origin.
    gfx::Matrix World() const;
    // The rotation whose columns are right, up and look.
    gfx::Matrix View() const;
    // The eye in model coordinates: the light of the lit mesh.
    gfx::Vec3 Light() const;
    // Turns the model about the view's up (1), right (2) or viewing (3) axis.
    void RotateView(int axis, float angle);
    // One move of a left drag from anchor to p in a view of width x height:
    // across the middle a horizontal move turns about up and a vertical one
    // about right; near the left or right edge a vertical move rolls.
    void DragRotate(QPoint anchor, QPoint p, int width, int height);

    gfx::Vec3 m_vEye{-3.8f, 30.6f, 2.91f};
    gfx::Vec3 m_vTarget;
    gfx::Vec3 m_vUp{0, 0, 1};
    gfx::Vec3 m_vDir;
    gfx::Vec3 m_vRight;
    gfx::Matrix m_matRotation;
};

// The selected fixture in its model space inside its bone-density cylinder,
// beside the D1-D4 class scale with the level of its mean density. Every
// fixture edit elsewhere comes through the four density operations.
class ImplantModelView : public ImplantPerspectiveView
{
    Q_OBJECT

public:
    explicit ImplantModelView(QWidget* parent = nullptr);
    ~ImplantModelView() override;

    void InitDevice() override;
    void RenderScene() override;

    // Rebuilds the selected fixture's points, texture and buffers, then
    // samples; false without a selected fixture (nothing is touched then).
    bool BuildDensityCylinder();
    // Re-sample the selected fixture at its pose, with its own points; the
    // argument of the turning and moving forms is not needed.
    void UpdateDensityTexture();
    bool UpdateDensityTextureRotating(const FixturePose& pose = FixturePose());
    bool UpdateDensityTextureMoving(const gfx::Vec3& offset = gfx::Vec3());
    void ResetCamera();

    int m_nDensityClass = -1;
    int m_bDragging = 0;
    QPoint m_ptDragAnchor;
    ImplantModelCamera m_camera;
    ImplantDensity::Texels m_texels{}; // what the texture holds, for the views and tests
    gfx::Matrix m_matWorld, m_matView, m_matProj;
    // The view that holds the mean; the panel's when not given.
    ImplantDensityView* m_pDensityView = nullptr;
    float m_fPow = 5.0f;
    float m_fAmb = 0.7f;

    gfx::Texture2D* DensityTexture() const { return m_pDensityTexture.get(); }
    gfx::VertexBuffer* DensityVertexBuffer() const { return m_pDensityVB.get(); }
    gfx::IndexBuffer* DensityIndexBuffer() const { return m_pDensityIB.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    std::vector<FontSpec> FontSpecs() const override;
    // The bone-class scale.
    std::vector<QRect> InfoBlockCovers() const override;
    // The fixture in its density cylinder.
    QRect PictureBox() const override;

private:
    // The bone-class scale with its labels, client pixels.
    QRect BoneClassBarArea() const;
    // The camera's perspective at the view's aspect, before any room is made.
    gfx::Matrix CameraProjection() const;
    void ResampleSelected();
    void SampleInto(const FixtureObject& fixture);
    void FinishUpdate();
    void SetEffectMatrices();
    void DrawFixtureMesh();
    void DrawDensityCylinder();
    void UpdateDensityClass();
    void DrawBoneClassBar();
    void DrawQuad(float x0, float ya, float x1, float yb, const gfx::Vec4& colour);
    ImplantDensityView* DensityView() const;

    ColorScaleTexture m_colorScale;
    std::unique_ptr<gfx::Texture2D> m_pDensityTexture;
    std::unique_ptr<gfx::VertexBuffer> m_pDensityVB;
    std::unique_ptr<gfx::IndexBuffer> m_pDensityIB;
};
