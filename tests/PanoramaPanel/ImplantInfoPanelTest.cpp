// The panorama panel's Implant Info and Abutment Info choosers, its 3D tools
// and the active view, on a loaded phantom study with a small catalogue whose
// models the test enciphers itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "App/StudyFixture.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/StlExport.h"
#include "MainTool/MainToolManager.h"
#include "Settings/StyleSheetUI.h"
#include "Utils/CryptographyHelper.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/GlTestSupport.h"

namespace {

// A binary STL of one triangle spanning size along each axis; read back it is
// centred, so its first corner lies at z = -size / 2.
bool WriteModel(const QString& path, float size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // Binary STL holds little-endian 32-bit floats, while QDataStream starts out big-endian and in
    // double precision, so both settings must come before the first number.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Raw bytes, because streaming the QByteArray with << would put its length in front and move
    // everything after the 80-byte header.
    out.writeRawData(QByteArray(80, ' ').constData(), 80);
    out << quint32(1);
    // The normal comes first, then the corners (0, 0, 0), (size, 0, 0) and (0, size, size).
    // Together they reach from 0 to size on each axis, so centring puts the first corner at -size
    // / 2.
    const float facet[12] = {0, 0, 1, 0, 0, 0, size, 0, 0, 0, size, size};
    for (float f : facet)
        out << f;
    // The two-byte attribute count ends the facet record; a reader expects it after every
    // triangle.
    out << quint16(0);
    return true;
}

// Builds a catalogue record with its model file. The last argument names the abutment lines that
// fit, as comma-separated ids matched against the line id of the abutment records.
FixtureInfo Fixture(const char* product, const char* platform, const char* body, const char* length,
                    const QString& file, const char* use)
{
    FixtureInfo f;
    f.m_strProduct = QString::fromLatin1(product);
    f.m_strPlatform = QString::fromLatin1(platform);
    f.m_strBody = QString::fromLatin1(body);
    f.m_strLength = QString::fromLatin1(length);
    f.m_strFilePath = file;
    f.m_strUseAbutment = QString::fromLatin1(use);
    return f;
}

AbutmentInfo Abutment(const char* product, const char* line, const char* platform, const char* angle,
                      const char* length, const QString& file)
{
    AbutmentInfo a;
    a.m_strProduct = QString::fromLatin1(product);
    a.m_strProductLineID = QString::fromLatin1(line);
    a.m_strPlatform = QString::fromLatin1(platform);
    a.m_strAngle = QString::fromLatin1(angle);
    a.m_strLength = QString::fromLatin1(length);
    a.m_strFilePath = file;
    return a;
}

// Files that look like a plain model left behind.
QStringList PlainModels(const QString& folder)
{
    // Goes by the file ending, in any letter case and in subfolders too. The enciphered models end
    // in .dat and are not counted.
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(QStringLiteral(".stl"), Qt::CaseInsensitive))
            found << f;
    }
    return found;
}

// Each test gets its own study, catalogue and one placed implant that is selected, with the panel
// already in the implant arrangement. The tests then act on the panel's widgets and read the
// result from the app's vectors and the captured messages.
class ImplantInfoPanel : public ::testing::Test
{
protected:
    // The order matters: the device and the study come first, then the catalogue, then the
    // implant, and the panel's layout last, since that fills the choosers from the selected
    // implant. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = 32;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("pano"), spec)), 1);
        panel = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
        panel->resize(1200, 800);

        // Models enciphered the way the catalogue ships them; one is missing.
        const QString plain = root.filePath(QStringLiteral("plain.tmp"));
        // Writes the plain model under one temporary name and enciphers it to its own path, so the
        // plain file is overwritten by each call. It uses EXPECT because ASSERT cannot stand in a
        // lambda that returns a value.
        const auto model = [&](const char* name, float size) {
            const QString path = models.filePath(QString::fromLatin1(name));
            EXPECT_TRUE(WriteModel(plain, size));
            EXPECT_TRUE(Qorin::CryptographyHelper::EncryptVelmoraFile(plain, path));
            return path;
        };
        // Every fixture model has its own size, so the first corner's z tells which one was
        // loaded: -0.5 for a1, -1.0 for a2, -1.5 for a3.
        const QString a1 = model("a1.dat", 1.0f), a2 = model("a2.dat", 2.0f), a3 = model("a3.dat", 3.0f);
        const QString b = model("b.dat", 4.0f), s1 = model("s1.dat", 0.5f), s2 = model("s2.dat", 0.7f);
        QFile::remove(plain);
        // Body 3.5 of Alpha 4.0 has the lengths 8.5 and 13.0, body 4.0 has 10.0 alone. The record
        // on platform 4.5 names a file that is not written, which gives the failed load its case.
        env.app.m_vecFixtureCatalog = {
            Fixture("Alpha", "4.0", "3.5", "8.5", a1, "1"),  Fixture("Alpha", "4.0", "3.5", "13.0", a2, "1"),
            Fixture("Alpha", "4.0", "4.0", "10.0", a3, "1"), Fixture("Beta", "3.5", "3.3", "7.0", b, "2"),
            Fixture("Alpha", "4.5", "4.5", "11.5", models.filePath(QStringLiteral("gone.dat")), "1"),
        };
        env.app.m_vecAbutmentCatalog = {
            Abutment("Straight", "1", "4.0", "0.0", "5.00", s1),
            Abutment("Straight", "1", "4.0", "0.0", "7.00", s2),
            Abutment("Angled", "2", "3.5", "15.0", "5.00", s1),
        };

        // One placed implant, selected, in the implant work space.
        FixtureObject f;
        f.m_info = env.app.m_vecFixtureCatalog[0];
        // The id belongs to the placed implant and not to the catalogue record, so a test can
        // check that a swap keeps it.
        f.m_info.m_strID = QStringLiteral("5");
        f.m_vecModelMesh.resize(3);
        f.m_vecMesh.resize(3);
        AbutmentObject a;
        a.m_info = env.app.m_vecAbutmentCatalog[0];
        a.m_vecModelMesh.resize(3);
        // The three vectors run in parallel: the abutment and the crown of implant i are found at
        // the same index i. Whatever adds an implant has to add to all three.
        env.app.m_vecFixtures = {f};
        env.app.m_vecAbutments = {a};
        env.app.m_vecCrowns = {CrownObject()};
        env.app.m_nSelectedFixture = 0;
        env.app.m_nWorkspace = 2;
        panel->ShowImplantLayout(1);
        // Messages from the setup are dropped, so a test counts just those its own steps raise.
        env.messages.clear();
    }

    // Looks the implant up at each call. A reference kept across a push_back or a deletion in the
    // vector could dangle.
    FixtureObject& fixture() { return env.app.m_vecFixtures[0]; }
    AbutmentObject& abutment() { return env.app.m_vecAbutments[0]; }

    // The user picks item i of a combo.
    static void Choose(QComboBox* combo, int i)
    {
        // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand, after the index is in place for the slots that read it.
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    studytest::StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
    // Kept apart from root, where the plain model is written, so the search for plain files covers
    // just the folder the panel loads from.
    QTemporaryDir models;
    PanoramaWidget* panel = nullptr;
};

} // namespace

TEST_F(ImplantInfoPanel, ImplantArrangementShowsTheSelectedImplantsChoice)
{
    // isVisibleTo asks whether the widget would show if the panel did, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(panel->m_pFixtureInfoPanel->isVisibleTo(panel));
    EXPECT_TRUE(panel->m_pLengthCombo->isVisibleTo(panel));
    EXPECT_EQ(panel->m_pProductCombo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(panel->m_pLengthCombo->currentText(), QStringLiteral("8.5"));
    EXPECT_EQ(panel->m_pCrownCombo->count(), 3);
    // The abutment group is closed but can be opened.
    EXPECT_FALSE(panel->m_pAbutProductCombo->isVisibleTo(panel));
    // Opening the group also sets the display flag on the implant itself, so the choice belongs to
    // the implant and the panel can restore it when the implant is picked again.
    EXPECT_TRUE(panel->m_pAbutmentInfoTitleButton->isVisibleTo(panel));
    panel->m_pAbutmentInfoTitleButton->click();
    EXPECT_TRUE(panel->m_pAbutProductCombo->isVisibleTo(panel));
    EXPECT_EQ(fixture().m_info.m_bDisplayAbutment, 1);
    EXPECT_EQ(panel->m_pAbutProductCombo->currentText(), QStringLiteral("Straight"));

    // Back in the Panorama work space none of it shows.
    env.app.m_nWorkspace = 1;
    panel->ShowPanoramaLayout(2);
    for (QWidget* w : {static_cast<QWidget*>(panel->m_pFixtureInfoPanel), static_cast<QWidget*>(panel->m_pCrownCombo),
                       static_cast<QWidget*>(panel->m_pAbutProductCombo),
                       static_cast<QWidget*>(panel->m_pAbutmentInfoTitleButton)})
        EXPECT_FALSE(w->isVisibleTo(panel));
}

TEST_F(ImplantInfoPanel, UpdateListsTheFixturesRunsOnce)
{
    // The lists are built around this record. Alpha comes back after Beta but counts once, which
    // leaves two products, and body 3.5 narrows the lengths to 8.5 and 13.0.
    env.app.m_curFixtureInfo = fixture().m_info;
    panel->UpdateFixtureCombos();
    EXPECT_EQ(panel->m_pProductCombo->count(), 2);
    EXPECT_EQ(panel->m_pLengthCombo->count(), 2);

    // A combo without a choice stores nothing, not even the crown.
    panel->InitCrownCombo();
    // The crown combo stands at 2 while the stored value is 0, and the stored length index is 4,
    // so any write would show. Clearing the length combo leaves it without a current index, and
    // the whole store is then skipped.
    panel->m_pCrownCombo->setCurrentIndex(2);
    env.app.m_nCrownCombo = 0;
    env.app.m_nFixtureCombo[3] = 4;
    panel->m_pLengthCombo->clear();
    panel->StoreFixtureComboIndices();
    EXPECT_EQ(env.app.m_nCrownCombo, 0);
    EXPECT_EQ(env.app.m_nFixtureCombo[3], 4);
}

TEST_F(ImplantInfoPanel, LengthChoiceSwapsTheModelAndShiftsIt)
{
    // The raw model goes to m_vecModelMesh and the shifted one to m_vecMesh. The shift is (8.5 -
    // 13.0) * 0.05 = -0.225, so the first corner is at -1.0 in the one and -1.225 in the other.
    Choose(panel->m_pLengthCombo, 1); // 13.0 with 8.5 first
    EXPECT_EQ(fixture().m_info.m_strLength, QStringLiteral("13.0"));
    EXPECT_EQ(fixture().m_info.m_strID, QStringLiteral("5"));
    ASSERT_EQ(fixture().m_vecModelMesh.size(), 3u);
    EXPECT_FLOAT_EQ(fixture().m_vecModelMesh[0].z, -1.0f);
    EXPECT_FLOAT_EQ(fixture().m_vLengthOffset.z, -0.225f);
    EXPECT_FLOAT_EQ(fixture().m_vecMesh[0].z, -1.0f - 0.225f);
    EXPECT_EQ(env.app.m_curFixtureInfo.m_strFilePath, env.app.m_vecFixtureCatalog[1].m_strFilePath);
    // The first length gives no shift.
    Choose(panel->m_pLengthCombo, 0);
    EXPECT_FLOAT_EQ(fixture().m_vLengthOffset.z, 0.0f);
    EXPECT_FLOAT_EQ(fixture().m_vecMesh[0].z, -0.5f);
    EXPECT_TRUE(env.messages.empty());
    EXPECT_TRUE(PlainModels(models.path()).isEmpty()) << "no decrypted model stays on disk";

    // The abutment moves the other way.
    panel->m_pAbutmentInfoTitleButton->click();
    // The 0.7 model starts at -0.35 and moves up by (7.00 - 5.00) * 0.05 = 0.1.
    Choose(panel->m_pAbutLengthCombo, 1); // 7.00 with 5.00 first
    EXPECT_EQ(abutment().m_info.m_strLength, QStringLiteral("7.00"));
    EXPECT_FLOAT_EQ(abutment().m_vecMesh[0].z, -0.35f + 0.1f);
}

TEST_F(ImplantInfoPanel, BodyChoiceLandsOnALengthThatBodyHas)
{
    // Keeping the old length 8.5 would name a record the catalogue does not have, so the length
    // has to follow the body. The corner at -1.5 shows that a3 was loaded.
    Choose(panel->m_pBodyCombo, 1); // 4.0: only 10.0, though 8.5 heads the list
    EXPECT_EQ(fixture().m_info.m_strBody, QStringLiteral("4.0"));
    EXPECT_EQ(fixture().m_info.m_strLength, QStringLiteral("10.0"));
    EXPECT_EQ(panel->m_pLengthCombo->currentText(), QStringLiteral("10.0"));
    EXPECT_FLOAT_EQ(fixture().m_vecModelMesh[0].z, -1.5f);
}

TEST_F(ImplantInfoPanel, AChoiceThatCannotBeLoadedLeavesTheImplantAsItWas)
{
    // A copy, because the record in the vector is what the failed choice might change.
    const FixtureInfo before = fixture().m_info;
    // No model of the catalogue has a corner at 9, so the value survives only if the mesh is
    // neither replaced nor rebuilt.
    fixture().m_vecModelMesh[0].z = 9.0f;
    // The model of platform 4.5 is missing.
    Choose(panel->m_pPlatformCombo, 1);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].title, QStringLiteral("Error - Load fail"));
    EXPECT_EQ(fixture().m_info.m_strPlatform, before.m_strPlatform);
    EXPECT_EQ(fixture().m_info.m_strFilePath, before.m_strFilePath);
    EXPECT_FLOAT_EQ(fixture().m_vecModelMesh[0].z, 9.0f);
    EXPECT_EQ(env.app.m_curFixtureInfo.m_strPlatform, QStringLiteral("4.0"));
    EXPECT_EQ(panel->m_pPlatformCombo->currentText(), QStringLiteral("4.0"));
    EXPECT_EQ(panel->m_pBodyCombo->currentText(), QStringLiteral("3.5"));

    // A body and length no fixture has: not taken either.
    env.messages.clear();
    // Without the activated signal the body slot does not run. The combo and the current record
    // now say body 4.0 while the implant still has 3.5, and picking length 8.5 asks for a pair no
    // record has.
    panel->m_pBodyCombo->setCurrentIndex(1);
    env.app.m_curFixtureInfo.m_strBody = QStringLiteral("4.0");
    Choose(panel->m_pLengthCombo, 0);
    EXPECT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(fixture().m_info.m_strBody, QStringLiteral("3.5"));
    EXPECT_EQ(panel->m_pBodyCombo->currentText(), QStringLiteral("3.5"));
    EXPECT_FLOAT_EQ(fixture().m_vecModelMesh[0].z, 9.0f);
}

TEST_F(ImplantInfoPanel, RestoredPlanBlocksTheChoicesButNotTheCompany)
{
    env.app.m_bImplantsRestored = true;
    const std::vector<MeshVertex> mesh = fixture().m_vecModelMesh;
    panel->m_nFixtureComboIndex[4] = 0;
    // The eight choosers that a restored plan blocks. The company combo is left out, since it
    // still stores its index.
    QComboBox* combos[] = {panel->m_pProductCombo, panel->m_pPlatformCombo, panel->m_pBodyCombo,
                           panel->m_pLengthCombo,  panel->m_pAbutProductCombo, panel->m_pAbutPlatformCombo,
                           panel->m_pAbutAngleCombo, panel->m_pAbutLengthCombo};
    // A combo with one entry has nothing else to pick, so its signal is sent alone and its slot
    // still runs.
    for (QComboBox* c : combos)
        if (c->count() > 1)
            Choose(c, 1);
        else
            emit c->activated(0);
    EXPECT_EQ(fixture().m_info.m_strLength, QStringLiteral("8.5"));
    EXPECT_EQ(fixture().m_vecModelMesh[0].z, mesh[0].z);
    EXPECT_EQ(panel->m_nFixtureComboIndex[4], 0);
    EXPECT_EQ(abutment().m_info.m_strLength, QStringLiteral("5.00"));
    EXPECT_TRUE(env.messages.empty());
    // The company slot answers a plain index change, without activated, and stores even -1, the
    // index of no choice.
    panel->m_pCompanyCombo->setCurrentIndex(-1);
    EXPECT_EQ(panel->m_nFixtureComboIndex[0], -1);
}

TEST_F(ImplantInfoPanel, CrownComboActsOnlyWithACrownEntry)
{
    // Entry 2 hides the crown and entry 0 locks and shows it. With the crown vector empty the same
    // entry 2 must leave the flag at 1.
    Choose(panel->m_pCrownCombo, 2);
    EXPECT_EQ(fixture().m_bShowCrown, 0);
    Choose(panel->m_pCrownCombo, 0);
    EXPECT_EQ(fixture().m_bLockCrown, 1);
    env.app.m_vecCrowns.clear();
    Choose(panel->m_pCrownCombo, 2);
    EXPECT_EQ(fixture().m_bShowCrown, 1);
}

TEST_F(ImplantInfoPanel, PresetTableStoresItsIndexWhereItBelongs)
{
    using Slot = void (PanoramaWidget::*)();
    // The flag twoD says which of the two stored indices the slot writes; the 2D presets go on
    // counting from the 3D ones, at 8 and 9.
    const struct
    {
        Slot slot;
        int index;
        bool twoD;
    } table[] = {
        {&PanoramaWidget::OnBnClickedPreset_Bone, 0, false},
        {&PanoramaWidget::OnBnClickedPreset_Grayscale, 1, false},
        {&PanoramaWidget::OnBnClickedPreset_SoftTissue, 2, false},
        {&PanoramaWidget::OnBnClickedPreset_Bone2, 3, false},
        {&PanoramaWidget::OnBnClickedPreset_SoftTissue_Bone1, 4, false},
        {&PanoramaWidget::OnBnClickedPreset_Xray, 5, false},
        {&PanoramaWidget::OnBnClickedPreset_Xray_Filling, 6, false},
        {&PanoramaWidget::OnBnClickedPreset_BoneDensity, 7, false},
        {&PanoramaWidget::OnBnClickedPreset_Xray2D, 8, true},
        {&PanoramaWidget::OnBnClickedPreset_XrayFilling2D, 9, true},
    };
    for (const auto& row : table) {
        // Both indices are set again for every row, so a slot that wrote the wrong one would not
        // be hidden by the row before it.
        env.app.m_nTFPreset = 7;
        env.app.m_nTF2DPreset = 8;
        const QString sheet = panel->m_pPresetButton->styleSheet();
        (panel->*row.slot)();
        EXPECT_EQ(row.twoD ? env.app.m_nTF2DPreset : env.app.m_nTFPreset, row.index);
        if (row.twoD) {
            EXPECT_EQ(env.app.m_nTFPreset, 7) << "a 2D preset leaves the 3D one";
        }
        EXPECT_FALSE(panel->m_pPresetButton->styleSheet().isEmpty());
    }
    // The preset menu offers all ten; one entry runs one slot.
    QMenu* menu = panel->m_pPresetButton->menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 10);
    env.app.m_nTFPreset = 0;
    menu->actions()[5]->trigger();
    EXPECT_EQ(env.app.m_nTFPreset, 5);
}

TEST_F(ImplantInfoPanel, ThreeDMeasureToolsExcludeEachOther)
{
    PanoramaManager* m = env.viewer->GetPanoramaManager();
    // Arming one tool clears the other's flag. The tool kind follows the last one pressed, 9 for
    // the distance and 10 for the angle.
    panel->m_p3DDistanceButton->click();
    EXPECT_TRUE(m->m_b3DDistance);
    EXPECT_FALSE(m->m_b3DAngle);
    EXPECT_EQ(m->m_nToolKind, 9);
    panel->m_p3DAngleButton->click();
    EXPECT_TRUE(m->m_b3DAngle);
    EXPECT_FALSE(m->m_b3DDistance);
    EXPECT_EQ(m->m_nToolKind, 10);
    EXPECT_TRUE(m->m_bAnnotationMode);
}

TEST_F(ImplantInfoPanel, OpacitySliderLivesOnlyWhileItsButtonIsDown)
{
    // setChecked does not send clicked, so the slot is called directly; it takes the slider's
    // state from the button.
    panel->m_pVolumeOpacityButton->setChecked(false);
    panel->onBnClickedVolumeOpacityButton();
    EXPECT_FALSE(panel->m_pOpacitySlider->isEnabled());
    panel->m_pVolumeOpacityButton->click();
    EXPECT_TRUE(panel->m_pOpacitySlider->isEnabled());
    // The slider is not a plain percentage of opacity: 75 gives 1.5, which is above 1.
    panel->m_pOpacitySlider->setValue(75);
    EXPECT_FLOAT_EQ(panel->GetVolumeView()->m_fOpacity, 1.5f);
    // A rebuild keeps the button's state.
    panel->OnBnClickedFullScreenVolumeViewButton();
    EXPECT_TRUE(panel->m_pVolumeOpacityButton->isChecked());
    EXPECT_TRUE(panel->m_pOpacitySlider->isEnabled());
    panel->OnBnClickedFullScreenVolumeViewOffButton();
}

TEST_F(ImplantInfoPanel, APressMakesAViewTheActiveOneForTheShortcut)
{
    env.app.m_nWorkspace = 1;
    panel->ShowPanoramaLayout(2);
    // View 0 is the 3D view, so the press has to change the value for the check on 2 to pass.
    env.app.m_nActiveView = 0;
    QWidget* tangent = panel->GetTangentView();
    const QPoint at(tangent->width() / 2, tangent->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so events on the stack are fine
    // here.
    QCoreApplication::sendEvent(tangent, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tangent, &release);
    EXPECT_EQ(env.app.m_nActiveView, 2);
    env.viewer->FullScreenShortCut();
    // The full-screen number is the active view's plus one, as 0 means that no view is maximised:
    // active view 2 gives 3. The view itself moves into the full-screen container and returns to
    // its own on the second call.
    EXPECT_EQ(env.app.m_nFullScreenView, 3);
    EXPECT_EQ(tangent->parentWidget(), panel->m_pFullScreenContainer);
    env.viewer->FullScreenShortCut();
    EXPECT_EQ(env.app.m_nFullScreenView, 0);
    EXPECT_EQ(tangent->parentWidget(), panel->m_pTangentContainer);
}

TEST_F(ImplantInfoPanel, CancelledCropLeavesAnnotationsAndClipping)
{
    env.app.m_nWorkspace = 1;
    panel->ShowPanoramaLayout(2);
    panel->ShowDefaultPanels();
    panel->ResizeToolBox();
    panel->onBnclicked3DClipingButton();
    PanoramaManager* m = env.viewer->GetPanoramaManager();
    ASSERT_TRUE(m->m_bClipping);
    // Questions are answered with Yes from here on, so no message box stops the test before the
    // crop dialog opens.
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Yes; });
    DicomCropDialog* crop = env.viewer->GetDicomCropDialog();
    // Queued before the dialog opens, because the click below comes back once the dialog has
    // closed; the timer fires in the dialog's own event loop and presses Cancel there.
    QTimer::singleShot(0, crop, [crop] { crop->ui.Btn_Cancel->click(); });
    panel->OnBnClickedDicomCropButton();
    EXPECT_TRUE(m->m_bClipping);
    EXPECT_TRUE(panel->m_bClippingPanelOpen);
    for (QSlider* s : panel->m_pClipSlider)
        EXPECT_TRUE(s->isEnabled());
    EXPECT_EQ(env.app.m_bStudyLoaded, 1);
}

TEST_F(ImplantInfoPanel, StlExportDialogGoesWhenItCloses)
{
    // Counts hidden dialogs too, so a count of 0 afterwards means the dialog was destroyed and not
    // just closed.
    const auto open = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += qobject_cast<StlExport*>(w) ? 1 : 0;
        return n;
    };
    // Runs inside the dialog's event loop, where exactly one dialog must exist. Rejecting it lets
    // the export call return.
    QTimer::singleShot(0, panel, [open] {
        EXPECT_EQ(open(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<StlExport*>(w))
                d->reject();
    });
    panel->OnBnClickedStlExport();
    EXPECT_EQ(open(), 0);
}

TEST_F(ImplantInfoPanel, ASwapReprojectsTheImplantAndSamplesItsDensityAgain)
{
    // The implant stands on the arch the study load drew.
    const PanoramaCurveState& curve = panel->GetAxialView()->m_curve;
    // The curve must have samples before the middle one is read. Standing on the arch gives the
    // implant a place in the panoramic view, and so an outline.
    ASSERT_FALSE(curve.m_vecSamples.empty());
    fixture().m_vPosition = curve.m_vecSamples[curve.m_vecSamples.size() / 2].m_vWorld;
    env.app.m_nActiveView = 0; // the 3D view is the one in use

    Choose(panel->m_pLengthCombo, 1); // 13.0: a model 2 across
    ASSERT_EQ(fixture().m_vecPanoOutline.size(), 3u) << "the outline is the new model's";
    // The outline keeps the model's heights, shifted for the length and moved to the implant.
    EXPECT_NEAR(fixture().m_vecPanoOutline[0].z, fixture().m_vPosition.z - 1.0f - 0.225f, 1e-4f);
    // The density cylinder spans the new length, 13 mm.
    const auto& cylinder = fixture().m_densityCylinder;
    // The cylinder runs from its top at the front to its bottom at the back, and 13 mm at 0.1 per
    // millimetre is 1.3. Its heights are in the implant's own frame, so the position does not
    // enter them.
    EXPECT_NEAR(cylinder.front().z - cylinder.back().z, 1.3f, 1e-4f);
    EXPECT_FLOAT_EQ(cylinder.back().v, 1.0f);
    // It stands around the model as drawn, which the length moved down.
    EXPECT_NEAR((cylinder.front().z + cylinder.back().z) * 0.5f, -0.225f, 1e-4f);

    // A body choice brings a model 3 across: the pick box follows it.
    Choose(panel->m_pBodyCombo, 1);
    EXPECT_NEAR(fixture().m_vBoundsMax.z - fixture().m_vBoundsMin.z, 3.0f, 1e-4f);
    EXPECT_NEAR(cylinder.front().z - cylinder.back().z, 1.0f, 1e-4f);
}

TEST_F(ImplantInfoPanel, ChoosersFollowThePickedImplantAndClearWithNone)
{
    PanoramaManager* m = env.viewer->GetPanoramaManager();
    FixtureObject second;
    second.m_info = env.app.m_vecFixtureCatalog[3]; // Beta 3.5 3.3 7.0
    second.m_info.m_bDisplayAbutment = 1;
    second.m_nImplantId = 7;
    second.m_vecModelMesh.resize(3);
    // Shown but not locked is entry 1 of the crown combo. The first implant's crown is hidden
    // below, which is entry 2, so the combo has to change with each pick.
    second.m_bShowCrown = 1;
    second.m_bLockCrown = 0;
    AbutmentObject secondAbutment;
    secondAbutment.m_info = env.app.m_vecAbutmentCatalog[2];
    env.app.m_vecFixtures.push_back(second);
    env.app.m_vecAbutments.push_back(secondAbutment);
    env.app.m_vecCrowns.push_back(CrownObject());
    fixture().m_bShowCrown = 0;

    // A pick in any view ends in the manager's view update.
    MprImplantSteps::SelectImplant(env.app, 1);
    m->UpdateViews(6, 7, 0);
    EXPECT_EQ(panel->m_pProductCombo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(panel->m_pPlatformCombo->currentText(), QStringLiteral("3.5"));
    EXPECT_EQ(panel->m_pLengthCombo->currentText(), QStringLiteral("7.0"));
    EXPECT_EQ(panel->m_pAbutProductCombo->currentText(), QStringLiteral("Angled"));
    EXPECT_EQ(panel->m_pCrownCombo->currentIndex(), 1) << "unlocked";
    EXPECT_TRUE(panel->m_pAbutProductCombo->isVisibleTo(panel)) << "it shows its abutment";
    EXPECT_TRUE(panel->m_pFixtureInfoPanel->isVisibleTo(panel));

    MprImplantSteps::SelectImplant(env.app, 0);
    m->UpdateViews(4, 7, 0);
    EXPECT_EQ(panel->m_pProductCombo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(panel->m_pLengthCombo->currentText(), QStringLiteral("8.5"));
    EXPECT_EQ(panel->m_pCrownCombo->currentIndex(), 2) << "hidden crown";
    EXPECT_FALSE(panel->m_pAbutProductCombo->isVisibleTo(panel));
    EXPECT_TRUE(panel->m_pAbutmentInfoTitleButton->isVisibleTo(panel));

    // Deleted: the implant now selected shows, then nothing.
    ASSERT_TRUE(MprImplantSteps::DeleteImplant(*m, env.app, 0));
    m->UpdateViews(0, 0, 0);
    EXPECT_EQ(panel->m_pProductCombo->currentText(), QStringLiteral("Beta"));
    // Index 0 again: after the first deletion the Beta implant has moved to the front, and this
    // call removes the last one.
    ASSERT_TRUE(MprImplantSteps::DeleteImplant(*m, env.app, 0));
    m->UpdateViews(0, 0, 0);
    for (QComboBox* c : {panel->m_pCompanyCombo, panel->m_pProductCombo, panel->m_pLengthCombo,
                         panel->m_pAbutProductCombo, panel->m_pAbutLengthCombo}) {
        EXPECT_EQ(c->count(), 0);
        EXPECT_FALSE(c->isEnabled());
    }
    EXPECT_FALSE(panel->m_pCrownCombo->isEnabled());
    EXPECT_FALSE(panel->m_pAbutmentInfoTitleButton->isEnabled());
    EXPECT_FALSE(panel->m_pFixtureInfoTitleBar->isEnabled());
}

TEST_F(ImplantInfoPanel, ThreeDToolButtonsDropTheirArmedLookWhenTheToolEnds)
{
    PanoramaManager* m = env.viewer->GetPanoramaManager();
    StyleSheetUI* sheets = panel->m_pStyleSheetUI;
    ASSERT_TRUE(sheets);
    // True when both buttons wear their resting style, so an armed look on either one makes it
    // false.
    const auto normal = [&] {
        return panel->m_p3DDistanceButton->styleSheet() == sheets->Get3dMeasureStyle()
               && panel->m_p3DAngleButton->styleSheet() == sheets->Get3dAngleStyle();
    };
    const struct
    {
        // Three ways a tool can end: a reset of the tool state, another tool taking over, and the
        // flags going down when the measurement is complete.
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"escape", [&] { env.viewer->GetMainToolManager()->ResetToolState(); }},
        {"sculpture", [&] { env.viewer->GetMainToolManager()->OnButtonVolumeSculpture(); }},
        {"measurement done", [&] { m->m_b3DDistance = m->m_b3DAngle = false; }},
    };
    for (const auto& e : ends) {
        for (QPushButton* arm : {panel->m_p3DDistanceButton, panel->m_p3DAngleButton}) {
            arm->click();
            ASSERT_FALSE(normal()) << e.how;
            // The same update runs before and after the tool ends. It must leave an armed button
            // alone and put the resting style back once no 3D tool is armed.
            m->UpdateViews(6, 1, 0);
            EXPECT_FALSE(normal()) << "still armed: " << e.how;
            e.end();
            m->UpdateViews(6, 1, 0);
            EXPECT_TRUE(normal()) << e.how;
        }
    }
    // Rebuilt for full screen, the armed button keeps its look.
    panel->m_p3DDistanceButton->click();
    panel->OnBnClickedFullScreenVolumeViewButton();
    m->UpdateViews(6, 1, 0);
    EXPECT_EQ(panel->m_p3DDistanceButton->styleSheet(), sheets->Get3dMeasureOnStyle());
    panel->OnBnClickedFullScreenVolumeViewOffButton();
}

TEST_F(ImplantInfoPanel, AddImplantWaitsWhileAChosenImplantIsNotPlaced)
{
    int opened = 0;
    // Rejects each visible chooser dialog and counts it, so the count tells how many were opened
    // and none is left to block the test.
    const auto closeAny = [&opened] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AddFixtureDialog*>(w))
                if (d->isVisible()) {
                    ++opened;
                    d->reject();
                }
    };
    env.viewer->GetPanoramaManager()->m_bPlacing = true;
    // No dialog is expected here, but if one did open, this would close it and the test would fail
    // on the count instead of hanging.
    QTimer::singleShot(0, panel, closeAny);
    panel->OnBnClickedAddImplantButton();
    // Lets the first timer fire now. Left waiting, it would run in the second half and mix with
    // that half's count.
    QApplication::processEvents();
    EXPECT_EQ(opened, 0);

    env.viewer->GetPanoramaManager()->m_bPlacing = false;
    QTimer::singleShot(0, panel, closeAny);
    panel->OnBnClickedAddImplantButton();
    EXPECT_EQ(opened, 1);
}

// The 3D view's implant mode: a pick of one part of the selected implant
// opens the panel's Implant Info group; both parts, or none, leave it alone.
TEST_F(ImplantInfoPanel, OnePickedPartOpensTheImplantInfoGroup)
{
    // Any picked part gives mode 1, but the group opens for exactly one: with both picked the mode
    // is 1 and the group stays closed.
    struct Case
    {
        int fixture, abutment;
        int mode;
        bool opens;
    } cases[] = {{1, 0, 1, true}, {0, 1, 1, true}, {1, 1, 1, false}, {0, 0, 0, false}};
    env.app.m_nWorkspace = 3; // the mode switch leaves this tab where it is
    for (const Case& c : cases) {
        fixture().m_bSelected = c.fixture;
        abutment().m_bSelected = c.abutment;
        // Closed before each case, or an opening from an earlier case would count for the next.
        panel->m_bFixtureInfoOpen = false;
        panel->GetVolumeView()->UpdateImplantMode();
        EXPECT_EQ(env.app.m_bImplantMode, c.mode) << c.fixture << c.abutment;
        EXPECT_EQ(panel->m_bFixtureInfoOpen, c.opens) << c.fixture << c.abutment;
    }
}
