// The twenty lookup textures in the application's resource slots: present
// after start-up and a study load, filled from the tables on the GPU, refilled
// in place, and moved by the 3D HU slider.
#include <gtest/gtest.h>

#include <QOpenGLFunctions_3_3_Core>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "App/StudyFixture.h"
#include "TfTestSupport.h"
#include "Utils/VolumeData.h"

using namespace tftest;
using solvane::test::PhantomSpec;
using studytest::StudyEnv;

namespace {

constexpr int W = TransferFunctionsDialog::TableWidth;

// The texels of a texture as the GPU holds them, 0xAARRGGBB per texel.
std::vector<quint32> GpuTexels(gfx::Device& dev, gfx::Texture2D* tex)
{
    std::vector<quint32> out;
    if (!dev.makeCurrent())
        return out;
    std::vector<unsigned char> bytes(size_t(tex->width()) * 4);
    auto* f = dev.gl();
    f->glBindTexture(GL_TEXTURE_2D, tex->glTexture());
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
    for (int k = 0; k < tex->width(); ++k)
        out.push_back(quint32(bytes[4 * k]) | quint32(bytes[4 * k + 1]) << 8 | quint32(bytes[4 * k + 2]) << 16
                      | quint32(bytes[4 * k + 3]) << 24);
    return out;
}

QString WritePhantom(const QTemporaryDir& root)
{
    PhantomSpec spec;
    spec.cols = 12;
    spec.rows = 10;
    spec.slices = 6;
    spec.pixelRepresentation = 0;
    spec.intercept = -1024.0;
    // Air, soft tissue and a bright "filling" up to 7000 HU.
    spec.hu = [](int x, int, int z) { return x < 4 ? -1000.0 : (z == 5 && x == 11 ? 7000.0 : 40.0 * x); };
    return studytest::WriteSeries(root, QStringLiteral("s"), spec);
}

TEST(TransferTextures, StudyLoadLeavesAllTwentyTexturesFilledFromTheTables)
{
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    TransferFunctionsDialog* dlg = env.viewer->GetTransferFunctionsDialog();
    ASSERT_NE(dlg, nullptr);
    QTemporaryDir root;
    const QString file = WritePhantom(root);
    ASSERT_EQ(env.app.LoadStudyPath(file), 1);

    // The study's value range rebuilt the 2D preset's points; its voxels are
    // counted only when the editor draws the histogram, and the points are
    // the ones the histogram gives.
    const VolumeInfo& vi = env.app.m_volumeInfo;
    EXPECT_TRUE(dlg->m_vecHistogram.empty());
    ASSERT_FALSE(dlg->m_presets[8].colors.empty());
    EXPECT_EQ(dlg->m_presets[8].colors.back().cx, 650.0f);
    const std::vector<TfColorPoint> atLoad = dlg->m_presets[8].colors;
    dlg->BuildHistogram();
    EXPECT_EQ(dlg->m_vecHistogram.size(), size_t(vi.m_nMaxVoxel - vi.m_nMinVoxel));
    EXPECT_FALSE(dlg->m_vecHistogramColumns.empty());
    ASSERT_EQ(dlg->m_presets[8].colors.size(), atLoad.size());
    for (std::size_t k = 0; k < atLoad.size(); ++k) {
        EXPECT_EQ(dlg->m_presets[8].colors[k].cx, atLoad[k].cx) << k;
        EXPECT_EQ(dlg->m_presets[8].colors[k].r, atLoad[k].r) << k;
    }

    dlg->BuildTransferTables();
    dlg->UpdateTransferTextures();
    for (int i = 0; i < TransferFunctionsDialog::PresetCount; ++i) {
        gfx::Texture2D* tex = env.app.GetTFTexture(i);
        ASSERT_NE(tex, nullptr) << "slot " << i;
        EXPECT_EQ(tex->width(), W);
        EXPECT_EQ(tex->height(), 1);
        EXPECT_EQ(tex->format(), gfx::FMT_A8R8G8B8);
        EXPECT_EQ(GpuTexels(*env.app.m_pDevice, tex), dlg->m_pColorTable[size_t(i)]) << "slot " << i;
    }
    // The 2D preset the slice views sample is a grey ramp.
    const std::vector<quint32> slice = GpuTexels(*env.app.m_pDevice, env.app.GetTFTexture(env.app.m_nTF2DPreset));
    ASSERT_EQ(slice.size(), size_t(W));
    EXPECT_EQ(slice[0], 0xFF000000u);
    EXPECT_EQ(Red(slice[400]), Blue(slice[400]));
    EXPECT_GT(Red(slice[400]), Red(slice[100]));
}

TEST(TransferTextures, DamagedPresetFileAtStartUpGivesTheFactoryPresetsAndAMessage)
{
    const QByteArray damaged = "<?xml version=\"1.0\"?>\n<Preset version=\"1.0\">\n"
                               "    <Preset index=\"0\" ColorCount=\"100000\" OpacityCount=\"2\" "
                               "Opacity_0_cx=\"nan\" Opacity_1_cx=\"1e308\"/>\n</Preset>\n";
    QString presetFile;
    StudyEnv env(gfx::Device::Mode::Gl, [&](const solvane::test::TempBase& base) {
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("Config")));
        presetFile = base.filePath(QStringLiteral("Config/TransferFunction.xml"));
        QFile f(presetFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    });
    ASSERT_TRUE(env.deviceValid());
    TransferFunctionsDialog* dlg = env.viewer->GetTransferFunctionsDialog();
    ASSERT_NE(dlg, nullptr);

    // One message, naming the file and what is wrong with it.
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].title, QStringLiteral("Preset File Error"));
    EXPECT_TRUE(env.messages[0].text.contains(QStringLiteral("ColorCount"))) << env.messages[0].text.toStdString();

    // The factory presets are in use, on the GPU too: the 3D preset is not blank.
    TransferFunctionsDialog factory;
    ASSERT_TRUE(factory.LoadPresetFile(TransferFunctionsDialog::ShippedPresetFilePath()));
    factory.BuildTransferTables();
    const int preset = env.app.m_nTFPreset;
    ASSERT_GE(preset, 0);
    ASSERT_LT(preset, 8);
    EXPECT_EQ(dlg->m_presets[size_t(preset)].colors.size(), factory.m_presets[size_t(preset)].colors.size());
    const std::vector<quint32> texels = GpuTexels(*env.app.m_pDevice, env.app.GetTFTexture(preset));
    EXPECT_EQ(texels, factory.m_pColorTable[size_t(preset)]);
    EXPECT_TRUE(std::any_of(texels.begin(), texels.end(), [](quint32 t) { return Alpha(t) > 128; }));

    // The user's file stays as it was until presets are saved.
    QFile f(presetFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
    EXPECT_EQ(dlg->m_bModified, 0);
}

TEST(TransferTextures, UpdatesRefillTheSameTextures)
{
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    TransferFunctionsDialog* dlg = env.viewer->GetTransferFunctionsDialog();
    gfx::Texture2D* before = env.app.GetTFTexture(5);
    ASSERT_NE(before, nullptr); // made at start-up, before any study

    dlg->m_presets[5] = MakePreset({{0, 10, 20, 30}}, {{0, 27}, {650, 27, 1}});
    dlg->BuildTransferTables();
    dlg->UpdateTransferTextures();
    EXPECT_EQ(env.app.GetTFTexture(5), before);
    const std::vector<quint32> texels = GpuTexels(*env.app.m_pDevice, before);
    ASSERT_EQ(texels.size(), size_t(W));
    EXPECT_EQ(texels[0], 0xFF0A141Eu);
    EXPECT_EQ(texels[650], 0xFF0A141Eu);

    // Released with the device's other textures, made again by the next update.
    env.app.m_pResources.setTexture(5, nullptr);
    dlg->UpdateTransferTextures();
    ASSERT_NE(env.app.GetTFTexture(5), nullptr);
    EXPECT_EQ(GpuTexels(*env.app.m_pDevice, env.app.GetTFTexture(5))[0], 0xFF0A141Eu);

    // A narrower texture left in the slot is replaced, not written past its end.
    env.app.m_pResources.setTexture(5, env.app.m_pDevice->createTexture(256, 1, gfx::FMT_A8R8G8B8));
    dlg->UpdateTransferTextures();
    ASSERT_NE(env.app.GetTFTexture(5), nullptr);
    EXPECT_EQ(env.app.GetTFTexture(5)->width(), W);
    EXPECT_EQ(GpuTexels(*env.app.m_pDevice, env.app.GetTFTexture(5))[650], 0xFF0A141Eu);
}

TEST(TransferTextures, HuSliderMovesTheInnerPointsOfTheActive3DPreset)
{
    StudyEnv env;
    ASSERT_TRUE(env.deviceValid());
    TransferFunctionsDialog* dlg = env.viewer->GetTransferFunctionsDialog();
    const TfPreset shape = MakePreset({{0, 0, 0, 0}, {150, 255, 0, 0}, {200, 255, 255, 255}, {650, 255, 255, 255}},
                                      {{0, 161}, {160, 161}, {250, 27}, {650, 27, 1}});
    dlg->m_presets[3] = shape;
    env.app.m_nTFPreset = 3;
    dlg->m_nCurPreset = 8; // a 2D row chosen last: the 3D preset moves

    dlg->ShiftPresetWindow(50); // without a study: nothing
    EXPECT_EQ(dlg->m_presets[3].opacities[1].cx, 160.0f);

    QTemporaryDir root;
    ASSERT_EQ(env.app.LoadStudyPath(WritePhantom(root)), 1);
    dlg->m_presets[3] = shape;
    env.app.m_nTFPreset = 3;
    dlg->m_nCurPreset = 8;
    dlg->m_bModified = 0;
    struct Step
    {
        int value;
        float column;
        float cut;
    };
    for (const Step& s : {Step{0, 97.905f, -1000.0f}, Step{50, 189.921f, 1500.0f}, Step{100, 281.937f, 4000.0f},
                          Step{150, 281.937f, 4000.0f}}) {
        dlg->ShiftPresetWindow(s.value);
        const TfPreset& p = dlg->m_presets[3];
        EXPECT_NEAR(p.opacities[1].cx, s.column, 0.001f) << s.value;
        EXPECT_NEAR(p.opacities[2].cx - p.opacities[1].cx, 90.0f, 0.001f);
        EXPECT_NEAR(p.colors[1].cx, s.column - 10.0f, 0.001f);
        EXPECT_EQ(p.opacities.front().cx, 0.0f);
        EXPECT_EQ(p.opacities.back().cx, 650.0f);
        EXPECT_EQ(p.colors.back().cx, 650.0f);
        EXPECT_EQ(env.app.m_fCutRange[0], s.cut);
        // The texture follows at once.
        const std::vector<quint32> texels = GpuTexels(*env.app.m_pDevice, env.app.GetTFTexture(3));
        EXPECT_EQ(texels, dlg->m_pColorTable[3]);
    }
    EXPECT_EQ(dlg->m_bModified, 0);
    EXPECT_EQ(dlg->m_presets[8].colors.size(), 4u); // the 2D preset stays
}

} // namespace
