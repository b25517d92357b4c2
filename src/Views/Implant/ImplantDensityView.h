#pragma once

#include <optional>

#include "Views/Implant/ImplantPerspectiveView.h"

// The selected fixture in perspective along its own axes, its axis upright,
// with its catalogue data; it also holds the fixture's mean density.
class ImplantDensityView : public ImplantPerspectiveView
{
    Q_OBJECT

public:
    // Its own kind in the application's active view, which the implant
    // work space's full-screen table maps to this view.
    static constexpr int kActiveViewKind = 11;

    explicit ImplantDensityView(QWidget* parent = nullptr);
    ~ImplantDensityView() override;

    void InitDevice() override;
    void RenderScene() override;
    // The mean density of the selected fixture's mesh at its pose; none
    // without a selected fixture or with an empty mesh.
    void ComputeDensityStatistics();

    // HU + 1024; none before the first computation.
    std::optional<float> m_fDensityMean;
    gfx::Vec3 m_vEye{0, 35, 0};
    gfx::Vec3 m_vTarget;
    gfx::Vec3 m_vUp{0, 0, 1};
    gfx::Vec3 m_vDir;
    gfx::Vec3 m_vRight;
    float m_fPow = 1.0f;
    float m_fAmb = 0.5f;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    std::vector<FontSpec> FontSpecs() const override;

private:
    void SetEffectMatrices();
    // World, view and projection of the view's camera on the fixture.
    void Matrices(gfx::Matrix* world, gfx::Matrix* view, gfx::Matrix* proj) const;
    void SetCameraFromFixture();
    void DrawFixtureMesh();
    // The selected fixture's bounding box in client pixels under the
    // camera's own matrices, which the info block keeps clear of; empty
    // without a placed fixture with a mesh.
    QRect PictureBox() const override;
};
