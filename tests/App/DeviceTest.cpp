/*
 * Exercises the application's graphics start-up, its failure messages and its recovery from a lost
 * device. Each test owns an application whose effect folder starts empty, puts the effect files it
 * wants there and only then calls InitDirect3D, which loads them and keeps their source text. The
 * recovery tests add a main window with its work spaces, simulate a loss and call
 * RecoverLostDevice, which builds the effects again from the kept text rather than from the files.
 * What the user would have been told is read from the message log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSlider>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "MainTool/MainToolManager.h"
#include "StudyFixture.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Render/Volume.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

using apptest::MessageLog;

namespace {

// An application object whose effect files come from a folder of the test's own.
struct DeviceFixture
{
    // Members are built in this order and destroyed in reverse: the base folder and the message
    // log exist before the application and outlast it, so a message raised while it is built or
    // torn down still reaches the log.
    solvane::test::TempBase base;
    QTemporaryDir effects;
    MessageLog messages;
    solvaneApp app;

    // The effect folder is still empty here, so a test has to fill it before InitDirect3D or the
    // start fails with a message.
    DeviceFixture()
    {
        gfx::Device::installDefaultFormat();
        app.m_strEffectFolder = effects.path();
        SetApp(&app);
    }
    ~DeviceFixture() { SetApp(nullptr); }

    // QFile::copy does not overwrite, so a name can be copied only once per fixture; use
    // writeEffect to replace a file.
    void copyEffect(const QString& name)
    {
        EXPECT_TRUE(QFile::copy(QDir(apptest::effectDir()).filePath(name), effects.filePath(name)));
    }
    // Truncate replaces a file already there, and the file is closed on return, so the bytes are
    // on disk before InitDirect3D reads them.
    void writeEffect(const QString& name, const QByteArray& bytes)
    {
        QFile f(effects.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void copyBoth()
    {
        copyEffect("VolumeShader.asm");
        copyEffect("solvaneViewer.asm");
    }
};

TEST(Device, CreatesDeviceEffectsFontsAndReleases)
{
    DeviceFixture f;
    f.copyBoth();
    QWidget window;
    ASSERT_TRUE(f.app.InitDirect3D(&window));
    EXPECT_TRUE(f.messages.entries.empty());
    EXPECT_EQ(f.app.m_hMainWnd, &window);
    ASSERT_TRUE(f.app.m_pDevice && f.app.m_pDevice->isValid());
    gfx::Effect* general = f.app.m_pResources.effect(ResourceTable::GeneralEffect);
    gfx::Effect* volume = f.app.m_pResources.effect(ResourceTable::VolumeEffect);
    ASSERT_TRUE(general && volume);
    for (const char* t : {"BackGround", "Mesh", "Volume", "MiniAxis", "Tech"})
        EXPECT_TRUE(general->hasTechnique(t)) << t;
    EXPECT_TRUE(volume->hasTechnique("VolumeRender"));
    gfx::Font* large = f.app.m_pResources.font(ResourceTable::LargeFont);
    gfx::Font* small = f.app.m_pResources.font(ResourceTable::SmallFont);
    ASSERT_TRUE(large && small);
    EXPECT_EQ(large->height(), 20);
    EXPECT_EQ(large->weight(), 100);
    EXPECT_EQ(small->height(), -13);
    EXPECT_EQ(small->weight(), 700);

    EXPECT_TRUE(f.app.CreateVolumeObjects());
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(f.app.m_pVolume[i], nullptr);
        EXPECT_NE(f.app.m_pCamera[i], nullptr);
        EXPECT_EQ(f.app.m_pVolume[i]->GetMprPlaneSet(), nullptr);
    }

    // The video memory figure only grows.
    f.app.m_nVideoMemoryMB = 123456;
    // Starting again on an application that already has a device must succeed too, and must leave
    // the larger figure alone.
    ASSERT_TRUE(f.app.InitDirect3D(&window));
    EXPECT_EQ(f.app.m_nVideoMemoryMB, 123456u);

    f.app.ReleaseDirect3D();
    EXPECT_EQ(f.app.m_pDevice, nullptr);
    EXPECT_EQ(f.app.m_pVolumeTexture, nullptr);
}

// One way for the start to fail. A false flag leaves that file out altogether; a true one puts it
// in the folder, with the given source or, if that is empty, as shipped.
struct EffectFailure
{
    const char* name;
    bool volumeFile, generalFile;
    QByteArray volumeSource, generalSource; // empty: the shipped file
    const char* title;
    const char* text; // null: the compiler's text
};

class DeviceEffectFailures : public ::testing::TestWithParam<EffectFailure>
{
};

TEST_P(DeviceEffectFailures, ReportAndFail)
{
    const EffectFailure& c = GetParam();
    DeviceFixture f;
    if (c.volumeFile) {
        if (c.volumeSource.isEmpty())
            f.copyEffect("VolumeShader.asm");
        else
            f.writeEffect("VolumeShader.asm", c.volumeSource);
    }
    if (c.generalFile) {
        if (c.generalSource.isEmpty())
            f.copyEffect("solvaneViewer.asm");
        else
            f.writeEffect("solvaneViewer.asm", c.generalSource);
    }
    QWidget window;
    EXPECT_FALSE(f.app.InitDirect3D(&window));
    // Exactly one message: a failed effect must not set off a second warning about the other one.
    ASSERT_EQ(f.messages.entries.size(), 1u);
    const auto& m = f.messages.entries.front();
    EXPECT_EQ(m.kind, solvane::MessageKind::Warning);
    EXPECT_EQ(m.title, QString(c.title));
    // The wording of a shader compiler differs between drivers, so for those cases only the word
    // "error" is looked for, in upper or lower case.
    if (c.text)
        EXPECT_EQ(m.text, QString(c.text));
    else
        EXPECT_TRUE(m.text.contains("error", Qt::CaseInsensitive)) << m.text.toStdString();
}

// The body of the vertex shader's main is not GLSL, so the source fails in the shader compiler. It
// serves as file content here and as the kept source in the failed recovery.
const QByteArray kBroken = "@common\nuniform float x;\n@vertex vs\nvoid main() { this is not glsl; }\n"
                           "@fragment fs\nvoid main() { fragColor = vec4(1); }\n@technique T\n@pass 0 vertex=vs fragment=fs\n";

// Each row spoils one file and leaves the other good, so the expected title and text show which of
// the two was at fault.
const EffectFailure kFailures[] = {
    {"VolumeFileMissing", false, true, {}, {}, "", "fx file load error volume"},
    {"GeneralFileMissing", true, false, {}, {}, "", "fx file load error solvaneViewer.asm"},
    {"VolumeCompileError", true, true, kBroken, {}, "fx compile error1", nullptr},
    {"GeneralCompileError", true, true, {}, kBroken, "fx file load error 33", nullptr},
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Device, DeviceEffectFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<EffectFailure>& i) { return std::string(i.param.name); });

TEST(Device, EffectFileIsReadUpToItsLimit)
{
    DeviceFixture f;
    f.copyEffect("VolumeShader.asm");
    QFile shipped(QDir(apptest::effectDir()).filePath("solvaneViewer.asm"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray source = shipped.readAll() + "\n";
    // The source has to be shorter than the limit, or the padding count below would not be
    // positive.
    ASSERT_LT(source.size(), gfx::Effect::kMaxSourceBytes);
    // Spaces fill the source to exactly kMaxSourceBytes, so the first byte of the broken tail is
    // the first one past the limit. A start that read even the whole tail would fail.
    source += QByteArray(int(gfx::Effect::kMaxSourceBytes) - source.size(), ' ');
    const QByteArray beyond = "\n@technique Broken\n@pass 0 vertex=none fragment=none\n";
    f.writeEffect("solvaneViewer.asm", source + beyond);
    QWidget window;
    ASSERT_TRUE(f.app.InitDirect3D(&window));
    QString errors;
    // Counter-check: the same bytes given whole do fail, so the start above succeeded because the
    // tail was cut off and not because it is harmless.
    EXPECT_FALSE(gfx::Effect::createFromMemory(f.app.m_pDevice.get(), source + beyond, &errors))
        << "the tail alone would break the effect";
    EXPECT_EQ(f.app.m_generalEffectSource.size(), gfx::Effect::kMaxSourceBytes);
    EXPECT_TRUE(f.messages.entries.empty());
}

// Recovery, with the main window's work spaces in place.
struct RecoveryFixture : DeviceFixture
{
    // Built after the base has set the application and destroyed before the base clears it, so the
    // window has a current application for its whole life.
    solvaneViewer window;
    // The order matters: the device comes first, then the volume objects, and the work spaces
    // last, as they are set up on top of both.
    RecoveryFixture()
    {
        copyBoth();
        EXPECT_TRUE(app.InitDirect3D(&window));
        EXPECT_TRUE(app.CreateVolumeObjects());
        EXPECT_TRUE(window.InitWorkspaces());
    }
};

TEST(Device, LostDeviceRecoversWithoutAStudyFromTheKeptSources)
{
    RecoveryFixture f;
    EXPECT_EQ(f.app.m_bStudyLoaded, 0);
    gfx::Device* device = f.app.m_pDevice.get();
    // Taken before the loss; a higher value afterwards shows that the same device object was
    // really reset.
    const quint64 generation = device->generation();
    TransferFunctionsDialog* editor = f.window.GetTransferFunctionsDialog();
    ASSERT_TRUE(editor);
    ASSERT_GE(editor->m_presets[3].opacities.size(), 2u);
    editor->m_presets[3].opacities[1].cx += 7.0f; // an edit not yet saved
    const float edited = editor->m_presets[3].opacities[1].cx;
    editor->m_bModified = 1;
    // The renderer must also be the same object afterwards, not a new one in its place.
    solvane::Volume* renderer = f.app.m_pVolume[1];

    // Files removed after start-up must not end a working session.
    QFile::remove(f.effects.filePath("VolumeShader.asm"));
    QFile::remove(f.effects.filePath("solvaneViewer.asm"));
    device->simulateLoss();
    ASSERT_EQ(device->testCooperativeLevel(), gfx::CoopLevel::NotReset);
    f.app.RecoverLostDevice();

    EXPECT_TRUE(f.messages.entries.empty());
    ASSERT_EQ(f.app.m_pDevice.get(), device); // the object views hold stays
    EXPECT_EQ(device->testCooperativeLevel(), gfx::CoopLevel::Ok);
    EXPECT_GT(device->generation(), generation);
    EXPECT_TRUE(device->isValid());
    gfx::Effect* general = f.app.m_pResources.effect(ResourceTable::GeneralEffect);
    ASSERT_TRUE(general);
    // Selecting a technique shows that the rebuilt effect is usable, not merely present.
    EXPECT_TRUE(general->setTechnique("BackGround"));
    EXPECT_TRUE(f.app.m_pResources.effect(ResourceTable::VolumeEffect));
    EXPECT_TRUE(f.app.m_pResources.font(ResourceTable::LargeFont));
    EXPECT_TRUE(f.app.m_pResources.font(ResourceTable::SmallFont));
    // One editor: an unsaved edit survives the recovery.
    ASSERT_EQ(f.window.GetTransferFunctionsDialog(), editor);
    EXPECT_EQ(editor->m_presets[3].opacities[1].cx, edited);
    EXPECT_EQ(editor->m_bModified, 1);
    EXPECT_TRUE(f.app.GetTFTexture(3));
    EXPECT_EQ(f.app.m_pVolume[1], renderer);
    EXPECT_EQ(f.app.m_pVolumeTexture, nullptr); // no study: nothing to rebuild
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A second loss recovers as well.
    device->simulateLoss();
    // The files are still gone, so this also shows that the first recovery left the kept sources
    // in place.
    f.app.RecoverLostDevice();
    EXPECT_EQ(device->testCooperativeLevel(), gfx::CoopLevel::Ok);
    EXPECT_TRUE(f.app.m_pResources.effect(ResourceTable::GeneralEffect));
}

TEST(Device, RecoveryAppliesTheToolPanelValuesAgain)
{
    RecoveryFixture f;
    QTemporaryDir root;
    solvane::test::PhantomSpec spec;
    spec.cols = 12;
    spec.rows = 10;
    spec.slices = 6;
    // A small series of 12 by 10 by 6 is enough: the test needs a loaded study and its value
    // range, not a picture.
    ASSERT_EQ(f.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("s"), spec)), 1);
    MainToolManager* tool = f.window.GetMainToolManager();
    ASSERT_TRUE(tool && tool->m_pBrightnessSlider && tool->m_pContrastSlider && tool->m_pTransferSlider);
    tool->m_pBrightnessSlider->setValue(80);
    tool->m_pContrastSlider->setValue(30);
    tool->m_pTransferSlider->setValue(70);
    f.window.GetRangeSlider()->setValue(20);
    TransferFunctionsDialog* editor = f.window.GetTransferFunctionsDialog();
    const int slot = editor->m_nCurPreset;
    ASSERT_GE(editor->m_presets[size_t(slot)].opacities.size(), 2u);
    // The transfer slider at 70 puts the preset's second opacity point at 2500 HU.
    const float shifted = 650.0f * (2500.0f - f.app.m_fRange[0]) / (f.app.m_fRange[1] - f.app.m_fRange[0]);
    // The point's position is its HU value scaled from the study's range to 0..650. With a range
    // of -1000 to 4000, for example, 2500 HU would lie at 650 * 3500 / 5000 = 455.
    EXPECT_NEAR(editor->m_presets[size_t(slot)].opacities[1].cx, shifted, 1e-3f);
    // Counted after the sliders were moved above, so any later difference can only come from the
    // recovery.
    int uses[MainToolManager::UseCounterCount];
    for (int i = 0; i < MainToolManager::UseCounterCount; ++i)
        uses[i] = tool->GetUseCount(MainToolManager::UseCounter(i));

    // Values the sliders no longer stand for, so the test sees them applied again.
    f.app.m_fBrightness = 0.0f;
    // Only the application's values are changed; the sliders stay at 80, 30, 70 and 20. The
    // recovery has to bring back 0.3, 0.6, 2500 and 20 from them.
    f.app.m_fContrast = 0.0f;
    f.app.m_fCutRange[0] = 0.0f;
    f.window.m_nWindowing = 0;
    f.messages.entries.clear(); // the load's own (no implant catalogue here)
    f.app.m_pDevice->simulateLoss();
    f.app.RecoverLostDevice();

    const std::vector<quint32> table = editor->m_pColorTable[size_t(slot)];
    ASSERT_EQ(f.window.GetTransferFunctionsDialog(), editor); // the one editor, rebuilt in place
    EXPECT_NEAR(editor->m_presets[size_t(slot)].opacities[1].cx, shifted, 1e-3f);
    EXPECT_EQ(editor->m_pColorTable[size_t(slot)], table);
    EXPECT_FLOAT_EQ(f.app.m_fCutRange[0], 2500.0f);
    EXPECT_FLOAT_EQ(f.app.m_fBrightness, 0.3f);
    EXPECT_FLOAT_EQ(f.app.m_fContrast, 0.6f);
    EXPECT_EQ(f.window.m_nWindowing, 20);
    // Putting the values back is not a use of the sliders.
    for (int i = 0; i < MainToolManager::UseCounterCount; ++i)
        EXPECT_EQ(tool->GetUseCount(MainToolManager::UseCounter(i)), uses[i]) << i;
    // Any message fails the test, and its title and text are printed to show what went wrong.
    for (const auto& m : f.messages.entries)
        ADD_FAILURE() << "message: " << m.title.toStdString() << ": " << m.text.toStdString();
}

TEST(Device, FailedRecoveryStopsBeforeTheWorkSpaces)
{
    RecoveryFixture f;
    TransferFunctionsDialog* editor = f.window.GetTransferFunctionsDialog();
    // Only the kept text is spoiled, while the file in the folder is still good. The failure below
    // therefore shows that recovery compiles the kept text.
    f.app.m_generalEffectSource = kBroken;
    f.app.m_pDevice->simulateLoss();
    f.app.RecoverLostDevice();
    ASSERT_EQ(f.messages.entries.size(), 1u);
    EXPECT_EQ(f.messages.entries.front().title, QString("fx file load error 33"));
    // A failed rebuild leaves the slot empty instead of holding an effect from before the loss.
    EXPECT_EQ(f.app.m_pResources.effect(ResourceTable::GeneralEffect), nullptr);
    EXPECT_EQ(f.window.GetTransferFunctionsDialog(), editor); // nothing went on
    // The failing path, too, must leave no override cursor behind, or the user would be stuck with
    // it after closing the message.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
