#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

#include "Views/Common/ViewFrame.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

class FixtureObject;
class PanoramaManager;
class PanoramaWidget;
namespace gfx {
class Device;
class Effect;
class Font;
} // namespace gfx

// What the implant work space's two small perspective views share: the swap
// chain on the shared device, the frame with its hover and capture marks,
// Calibri text that is measured before it is drawn, the capture through the
// capture utility, and the events that only render, hover and capture. A
// member supplies its fonts (FontSpecs), its camera and RenderScene.
class ImplantPerspectiveView : public QWidget
{
    Q_OBJECT

public:
    ImplantPerspectiveView(QWidget* parent, int fullScreenId);
    ~ImplantPerspectiveView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    // (Re)creates the fonts, the line and the swap chain.
    virtual void InitDevice();
    virtual void RenderScene() = 0;
    // Saves the last frame through the capture utility; false when nothing was captured.
    bool CaptureView();

    gfx::SwapChain* SwapChain() const { return m_frame.SwapChain(); }
    int FullScreenId() const { return m_nFullScreenId; }

    int m_bHover = 0;
    int m_bCaptureTarget = 0;
    QRect m_rcClient; // client rectangle of the last render

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The implant work space is shown and no other view is full screen; a
    // lost device goes to the recovery. A fresh swap chain at the client
    // size, cleared, its viewport set; false when there is nothing to draw into.
    bool BeginFrame(gfx::Color clearColor);
    void EndFrame();
    void DrawBorder();
    // Measures the text into rect (left and top kept), then draws it there.
    void DrawTextLabel(const QString& text, QRect& rect, unsigned format, gfx::Color argb, int font);
    // Clears the hover marks of the work space's views, then marks this one
    // when p lies inside it; takes the keyboard focus.
    void UpdateHover(QPoint p);
    // What the pointer's place alone sets (the view in use, activeView, its
    // hover, the capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p, int activeView);
    // A move while frame capture is armed marks the view; a left press on
    // a marked view disarms both work spaces and captures. True when captured.
    void MarkCaptureTarget();
    bool CaptureOnPress();
    // The info block of the selected fixture, its first line's box at 'at'
    // unless the block would lie over the picture or what InfoBlockCovers
    // names; then where the shared label placement finds it clear, nearest
    // that place.
    void DrawFixtureInfoLines(int font, unsigned format, QPoint at = QPoint(10, 30));
    // Where no place clear of the picture is left for the block (a small
    // screen), the picture moves, made smaller where it must, into the
    // largest part of the view the block leaves free; it stays as it is
    // wherever the block finds a clear place. Called once the camera is set,
    // before anything of the picture is drawn.
    void MakeRoomForInfoBlock(int font, unsigned format, QPoint at = QPoint(10, 30));
    // proj followed by the room made: what the picture is drawn with.
    gfx::Matrix FittedProjection(const gfx::Matrix& proj) const;
    // Client-pixel boxes of fixed parts of the view that its info block must
    // not cover (a scale); none by default.
    virtual std::vector<QRect> InfoBlockCovers() const { return {}; }
    // The picture's box in client pixels under the view's own projection,
    // before any room is made; empty when nothing is shown.
    virtual QRect PictureBox() const { return QRect(); }
    // Where a block of points lies on the screen through world x view x
    // projection; empty when none lies in front of the eye.
    QRect ProjectedBox(const std::vector<gfx::Vec3>& points, const gfx::Matrix& wvp) const;
    // Header and the five catalogue lines of the selected fixture.
    static QStringList FixtureInfoLines(const FixtureObject& fixture);

    // Font heights and weights, created by InitDevice.
    struct FontSpec { int height; int weight; };
    virtual std::vector<FontSpec> FontSpecs() const = 0;

    static bool StudyLoaded();
    static gfx::Device* Device();
    static gfx::Effect* Effect();
    static PanoramaManager* Manager();
    static PanoramaWidget* Panel();
    // The selected fixture, or null.
    static FixtureObject* SelectedFixture();
    static void UpdateWorkspaceViews();

    std::vector<std::unique_ptr<gfx::Font>> m_pFont;
    ViewFrame m_frame{*this};
    WId m_hWnd = 0;
    int m_nFullScreenId;

    // What DrawFixtureInfoLines(font, format, at) covers; empty without a
    // selected fixture or the font.
    QRect FixtureInfoRect(int font, unsigned format, QPoint at) const;

private:
    // The room made, as a scale and shift in normalised device coordinates.
    struct PictureFit
    {
        float scale = 1.0f, dx = 0.0f, dy = 0.0f;
    };
    // Where the fit puts a box of client pixels.
    QRect FittedBox(const QRect& box) const;
    // The picture's box where it is drawn, widened by the block's gap.
    std::vector<QRect> BlockCovers(int gap) const;

    PictureFit m_fit;
};
