/*
 * Drives a Device in recording mode through the ordinary drawing calls and then reads back what it
 * kept. The first test draws one small overlay scene, with state, clip plane, mesh draw, text and
 * line, and looks up the first record of each kind to compare its fields with what was passed in.
 * The second checks the memory layout of textures, that written texels last across locks, and
 * which sizes and formats are refused.
 */
#include "GlFixture.h"

#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"

using namespace gfx;
using namespace gfxtest;

// The recording device needs no GL: overlay rules are tested through it.
TEST(RecordingDevice, SeesDrawsTextLinesStatesAndClipPlanes)
{
    Device dev(Device::Mode::Recording);
    ASSERT_TRUE(dev.isValid());
    QString err;
    auto fx = Effect::createFromFile(&dev, Effect::effectPath("solvaneViewer.asm", effectDir()), &err);
    ASSERT_TRUE(fx) << err.toStdString();
    auto sc = dev.createAdditionalSwapChain(nullptr, 100, 50);
    ASSERT_TRUE(sc);
    dev.setRenderTarget(0, sc->getBackBuffer(0));
    dev.clear(0xFF000000);

    // The checks below read the first render state record, so no other render state may be
    // recorded before this one.
    dev.setRenderState(RS_CLIPPLANEENABLE, 3);
    dev.setClipPlane(1, Plane(0, 0, -1, 0.5f));
    auto legend = dev.createTexture(4, 1, FMT_A8R8G8B8);
    fx->setTexture("TexLegend", legend.get());
    fx->setVector("LineColor", Vec4(0, 1, 0, 1));
    const Vec3 seg[2] = {{0, 0, 0}, {1, 2, 3}};
    dev.setFVF(FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->begin(nullptr, 0);
    fx->beginPass(4);
    // A line strip of one primitive takes two vertices, each of three floats, which gives the
    // stride of 12 bytes.
    EXPECT_TRUE(dev.drawPrimitiveUP(PT_LINESTRIP, 1, seg, 12));
    fx->endPass();
    fx->end();

    auto font = Font::create(&dev, -13, 0, 700, "Calibri");
    ASSERT_TRUE(font);
    Rect r{10, 0, 90, 55};
    // With DT_CALCRECT the call only measures: it may change r but must leave no Text record. The
    // count of one further down depends on this.
    font->drawText("NULL", &r, DT_VCENTER | DT_CALCRECT, 0xFFE1FFFF);
    font->drawText("NULL", &r, DT_VCENTER, 0xFFE1FFFF);

    LineDrawer line(&dev);
    line.setWidth(2);
    const Vec2 border[3] = {{1, 1}, {1, 48}, {98, 48}};
    line.draw(border, 3, 0xFF00FF00);
    sc->present();

    const auto& rec = dev.records();
    // Gives the first record of a kind or end(), so each result is checked against rec.end()
    // before it is read.
    auto find = [&](Record::Kind k) {
        return std::find_if(rec.begin(), rec.end(), [k](const Record& x) { return x.kind == k; });
    };
    auto draw = find(Record::Kind::Draw);
    ASSERT_NE(draw, rec.end());
    EXPECT_EQ(draw->technique, QString("Mesh"));
    EXPECT_EQ(draw->pass, 4);
    EXPECT_EQ(draw->primitive, PT_LINESTRIP);
    EXPECT_EQ(draw->primitiveCount, 1);
    EXPECT_EQ(draw->fvf, FVF_XYZ);
    // Two vertices of 12 bytes make 24; float 5 is then the z of the second vertex, 3.
    ASSERT_EQ(draw->vertices.size(), 24);
    EXPECT_EQ(reinterpret_cast<const float*>(draw->vertices.constData())[5], 3.f);
    // The draw record carries the effect's parameters as they stood at the draw, so a test can
    // tell which colour and texture it used.
    EXPECT_EQ(draw->params.at("LineColor"), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(draw->paramTextures.at("TexLegend"), legend.get());

    auto state = find(Record::Kind::RenderState);
    ASSERT_NE(state, rec.end());
    EXPECT_EQ(state->state, RS_CLIPPLANEENABLE);
    EXPECT_EQ(state->value, 3u);
    auto plane = find(Record::Kind::ClipPlane);
    ASSERT_NE(plane, rec.end());
    EXPECT_EQ(plane->planeIndex, 1);
    EXPECT_EQ(plane->plane.c, -1.f);

    auto text = find(Record::Kind::Text);
    ASSERT_NE(text, rec.end());
    EXPECT_EQ(text->text, QString("NULL"));
    EXPECT_EQ(text->rect.left, 10);
    // The recorded rectangle is that of the text, not the 55 high one first passed in: one line
    // high and centred in it. With a line height of 15, top would be (55 - 15) / 2 = 20.
    EXPECT_EQ(text->rect.height(), font->lineHeight());
    EXPECT_EQ(text->rect.top, (55 - font->lineHeight()) / 2);
    EXPECT_EQ(text->flags, quint32(DT_VCENTER));
    EXPECT_EQ(text->color, 0xFFE1FFFFu);
    EXPECT_EQ(text->fontFace, QString("Calibri"));
    EXPECT_TRUE(text->fontBold);
    EXPECT_EQ(std::count_if(rec.begin(), rec.end(), [](const Record& x) { return x.kind == Record::Kind::Text; }), 1);

    auto l = find(Record::Kind::Line);
    ASSERT_NE(l, rec.end());
    EXPECT_EQ(l->points.size(), 3u);
    EXPECT_EQ(l->points[2].x, 98.f);
    EXPECT_EQ(l->width, 2.f);
    EXPECT_EQ(l->color, 0xFF00FF00u);
    EXPECT_NE(find(Record::Kind::Present), rec.end());

    // Effect pass states are not caller changes and are not recorded; a draw
    // outside a pass draws nothing.
    dev.clearRecords();
    EXPECT_FALSE(dev.drawPrimitiveUP(PT_LINESTRIP, 1, seg, 12));
    EXPECT_TRUE(dev.records().empty());
}

TEST(RecordingDevice, TexturesLockAndKeepTheirTexels)
{
    Device dev(Device::Mode::Recording);
    auto vol = dev.createVolumeTexture(3, 2, 2, FMT_R32F);
    ASSERT_TRUE(vol);
    LockedBox box;
    ASSERT_TRUE(vol->lockBox(&box, 0));
    // Rows and slices are packed without padding: 3 texels of 4 bytes make a row of 12, and 2 rows
    // a slice of 24. Float 11 is the last of the 3 * 2 * 2 = 12 texels.
    EXPECT_EQ(box.rowPitch, 12);
    EXPECT_EQ(box.slicePitch, 24);
    static_cast<float*>(box.bits)[11] = 5.f;
    ASSERT_TRUE(vol->unlockBox());
    ASSERT_TRUE(vol->lockBox(&box, LOCK_READONLY));
    EXPECT_EQ(static_cast<float*>(box.bits)[11], 5.f);
    vol->unlockBox();
    // A width of zero is refused, and so is a depth format for a volume texture.
    EXPECT_FALSE(dev.createTexture(0, 4, FMT_A8R8G8B8));
    EXPECT_FALSE(dev.createVolumeTexture(4, 4, 4, FMT_D16));
    auto sc = dev.createAdditionalSwapChain(nullptr, 8, 8);
    auto sys = dev.createOffscreenPlainSurface(8, 8, FMT_X8R8G8B8);
    // The copy needs a target of the same size as the back buffer: 8 by 8 is taken, 4 by 8 is
    // refused.
    EXPECT_TRUE(dev.getRenderTargetData(sc->getBackBuffer(0), sys.get()));
    auto wrong = dev.createOffscreenPlainSurface(4, 8, FMT_X8R8G8B8);
    EXPECT_FALSE(dev.getRenderTargetData(sc->getBackBuffer(0), wrong.get()));
    EXPECT_FALSE(dev.createAdditionalSwapChain(nullptr, 0, 8));
}
