/*
 * Runs the settings, crop and STL export dialogs inside a complete viewer and checks what they
 * change outside themselves: tool panel sliders, the parents of the slice views, the volume's
 * size, the crop a project records, files on disk and shortcuts. StudyDialogs supplies the viewer
 * on a recording device and answers message boxes at once, keeping their texts for the checks.
 * Tests that need a volume call OpenBall first. The shortcut test depends on order, since the
 * saved settings must be loaded before its viewer is built.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <QCheckBox>
#include <QKeyEvent>
#include <QShortcut>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "App/StudyFixture.h"
#include "Dialogs/SettingDialogEnv.h"
#include "MainTool/ToolGroupButtons.h"
#include "Settings/ShortCutSetMgr.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectPlanApply.h"
#include <QXmlStreamReader>
#include <functional>
#include <QTest>
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SettingDialog.h"
#include "Dialogs/SpanSlider.h"
#include "Dialogs/StlExport.h"
#include "MainTool/MainToolManager.h"
#include "Settings/ViewSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"

using studytest::StudyEnv;
using studytest::WriteSeries;

namespace {

// A bright ball in air below the texture's zero: a surface at any preset
// threshold from 0 up, and slices to crop.
solvane::test::PhantomSpec BallSpec()
{
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = 32;
    spec.slices = 24;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 1.0;
    spec.hu = [](int x, int y, int z) {
        // The centre lies midway between the voxels: 15.5 for indices 0 to 31 and 11.5 for 0 to
        // 23. The radius is 9 voxels in the plane and, through the factor 1.3, about 6.9 slices
        // along z. The ball thus fills columns 7 to 24 and slices 5 to 18, with air on every side,
        // so its surface is closed.
        const double dx = x - 15.5, dy = y - 15.5, dz = (z - 11.5) * 1.3;
        return dx * dx + dy * dy + dz * dz < 81.0 ? 1500.0 : -2000.0;
    };
    return spec;
}

// The message handler captures this object's address, so an instance has to stay where it was made
// while messages can arrive.
struct StudyDialogs
{
    StudyDialogs()
    {
        // Questions are answered yes, notices OK.
        solvane::SetMessageHandler([this](solvane::MessageKind kind, const QString& title, const QString& text) {
            messages.push_back({title, text});
            return kind == solvane::MessageKind::Question ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    bool OpenBall()
    {
        // OpenDicomFile is given no path here, so the written series has to be in dialogAnswer
        // before the call.
        env.dialogAnswer = WriteSeries(root, QStringLiteral("ball"), BallSpec());
        return env.app.OpenDicomFile(0);
    }
    MainToolManager* Tools() const { return env.viewer->GetMainToolManager(); }
    MPRWidget* Mpr() const { return env.viewer->GetMPRManager()->GetMPRWidget(); }
    // The order is axial, coronal, sagittal. Tests compare these by index with arrays of frames,
    // which must keep the same order.
    std::vector<MPRSliceView*> SliceViews() const
    {
        return {Mpr()->GetAxialView(), Mpr()->GetCoronalView(), Mpr()->GetSagittalView()};
    }

    StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
    std::vector<studytest::Message> messages;
};

} // namespace

TEST(SettingDialogInViewer, OpensModallyFromTheToolPanel)
{
    StudyDialogs s;
    SettingDialog* d = s.Tools()->GetSettingDialog();
    ASSERT_NE(d, nullptr);
    bool shown = false;
    // Queued before the dialog opens, because OnBnClickedSetting does not return while the modal
    // dialog is up. The timer fires inside the dialog's own event loop, notes its state and closes
    // it; without that close the test would hang.
    QTimer::singleShot(0, [&] {
        shown = d->isVisible() && d->isModal();
        d->close();
    });
    s.Tools()->OnBnClickedSetting();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(d->isVisible());
}

TEST(SettingDialogInViewer, HuAndContrastOptionsMoveTheToolPanelSliders)
{
    StudyDialogs s;
    SettingDialog* d = s.Tools()->GetSettingDialog();
    ASSERT_TRUE(d->IsSettingLoaded());
    QSlider* transfer = s.Tools()->m_ui.Slider_Transfer;
    QSlider* contrast = s.Tools()->m_ui.Slider_Contrast;
    struct OptionCase
    {
        const char* name;
        QCheckBox* box;
        QSlider* slider;
        int value;
        // A pointer to the getter lets one loop read back a different stored option for each case.
        QString (ViewSetMgr::*stored)() const;
    };
    const OptionCase cases[] = {{"HU", d->ui.Check_HU, transfer, 35, &ViewSetMgr::GetDefaultHU},
                                {"contrast", d->ui.Check_Contrast, contrast, 40, &ViewSetMgr::GetDefaultContrast}};
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from unchecked so that the first click checks the box. click() is used for the
        // steps under test because it emits clicked() as a user's press does, which setChecked()
        // does not.
        c.box->setChecked(false);
        c.slider->setValue(c.slider->minimum() + 3);
        c.box->click();
        EXPECT_EQ(c.slider->value(), c.value);
        EXPECT_EQ((d->GetViewSetMgr()->*c.stored)(), QStringLiteral("1"));
        c.box->click(); // unchecked: only stored
        EXPECT_EQ(c.slider->value(), c.value);
        EXPECT_EQ((d->GetViewSetMgr()->*c.stored)(), QStringLiteral("0"));
    }
}

TEST(DicomCropDialog, LendsTheSliceViewsAndGetsThemBackCropped)
{
    StudyDialogs s;
    ASSERT_TRUE(s.OpenBall());
    // Copied by value, because the crop changes the sizes held in the application.
    const int before[3] = {s.env.app.m_volumeInfo.dims[0], s.env.app.m_volumeInfo.dims[1],
                           s.env.app.m_volumeInfo.dims[2]};
    DicomCropDialog* crop = s.env.viewer->GetDicomCropDialog();
    ASSERT_NE(crop, nullptr);

    // Opened from the settings dialog after its question.
    s.Tools()->GetSettingDialog()->on_clicked_btnCrop();
    // The crop button asks first; the dialog appears because the handler in StudyDialogs answers
    // yes.
    ASSERT_TRUE(crop->isVisible());
    QWidget* frames[] = {crop->m_pAxialFrame, crop->m_pCoronalFrame, crop->m_pSagittalFrame};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.SliceViews()[size_t(i)]->parentWidget(), frames[i]);
        EXPECT_FALSE(s.SliceViews()[size_t(i)]->m_bShowPlaneOverlay);
    }
    EXPECT_TRUE(s.Mpr()->m_bCropMode);

    // Only two of the three sliders are moved, so dims[0] and dims[1] must shrink while dims[2]
    // stays as it was.
    crop->m_pAxialSlider->setSpan(20, 79);
    crop->m_pSagittalSlider->setSpan(10, 89);
    // The crop values follow the sliders at once, before OK. The four numbers set are all
    // different, so a swapped slot or end would show.
    EXPECT_EQ(s.env.app.m_fCropPercent[0], 20.0f);
    EXPECT_EQ(s.env.app.m_fCropPercent[3], 89.0f);
    crop->OnBnClickedOkBtn();

    EXPECT_FALSE(crop->isVisible());
    EXPECT_LT(s.env.app.m_volumeInfo.dims[0], before[0]);
    EXPECT_LT(s.env.app.m_volumeInfo.dims[1], before[1]);
    EXPECT_EQ(s.env.app.m_volumeInfo.dims[2], before[2]);
    QWidget* homes[] = {s.Mpr()->m_pAxialFrame, s.Mpr()->m_pCoronalFrame, s.Mpr()->m_pSagittalFrame};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.SliceViews()[size_t(i)]->parentWidget(), homes[i]);
        EXPECT_TRUE(s.SliceViews()[size_t(i)]->m_bShowPlaneOverlay);
    }
    // Crosshair picking is back whoever opened the dialog.
    EXPECT_FALSE(s.Mpr()->m_bCropMode);

    // Closing without OK gives them back too and reads nothing.
    crop->AttachMPRViews();
    EXPECT_TRUE(s.Mpr()->m_bCropMode);
    // The volume is already cropped at this point, so a second crop on closing would show as a
    // change from this size.
    const int cropped0 = s.env.app.m_volumeInfo.dims[0];
    crop->show();
    crop->close();
    EXPECT_EQ(s.SliceViews()[0]->parentWidget(), homes[0]);
    EXPECT_FALSE(s.Mpr()->m_bCropMode);
    EXPECT_EQ(s.env.app.m_volumeInfo.dims[0], cropped0);
}

// Sliders moved and then cancelled leave the crop of the volume as read: a
// project saved afterwards records the crop the plan stands on, not the
// span that was shown and dropped.
TEST(DicomCropDialog, ACancelledSpanIsNotTheCropAProjectRecords)
{
    StudyDialogs s;
    ASSERT_TRUE(s.OpenBall());
    DicomCropDialog* crop = s.env.viewer->GetDicomCropDialog();
    ASSERT_NE(crop, nullptr);
    crop->AttachMPRViews();
    crop->show();
    crop->m_pAxialSlider->setSpan(20, 79);
    crop->OnBnClickedOkBtn();
    const int cropped = s.env.app.m_volumeInfo.dims[0];

    // Encodes the project in memory and reads back the first Crop element, so the check sees what
    // a saved project would hold. If there is no such element, the empty list fails the
    // comparison.
    const auto recordedCrop = [&s] {
        const QByteArray file = solvane::EncodeProjectPlan(
            solvane::GatherProjectPlan(s.env.app, solvane::PlanWorkspaces::Of(s.env.viewer.get()), QString()), true);
        QXmlStreamReader xml(file);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Crop"))
                return QStringList{xml.attributes().value(QStringLiteral("axial_0")).toString(),
                                   xml.attributes().value(QStringLiteral("axial_1")).toString()};
        return QStringList();
    };
    // Fixes the starting point: without the accepted 20 to 79 in force, the checks after each
    // cancel would prove nothing.
    ASSERT_EQ(recordedCrop(), (QStringList{"20", "79"}));

    const struct
    {
        const char* name;
        std::function<void()> leave;
    } ways[] = {{"Cancel", [crop] { crop->ui.Btn_Cancel->click(); }},
                {"the close button", [crop] { crop->close(); }},
                {"Escape", [crop] { QTest::keyClick(crop, Qt::Key_Escape); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Leaving the dialog gives the slice views back, so they have to be lent again in each
        // round.
        crop->AttachMPRViews();
        crop->show();
        // Moving the slider already changes the application's crop values, so each way of leaving
        // has to put 20 and 79 back. Otherwise the project would record 35 and 60.
        crop->m_pAxialSlider->setSpan(35, 60);
        way.leave();
        EXPECT_FALSE(crop->isVisible());
        EXPECT_EQ(s.SliceViews()[0]->parentWidget(), s.Mpr()->m_pAxialFrame) << "the view stayed lent";
        EXPECT_EQ(s.env.app.m_volumeInfo.dims[0], cropped) << "read again";
        EXPECT_EQ(recordedCrop(), (QStringList{"20", "79"}));
        // Opened again, the dialog shows the crop in force.
        EXPECT_EQ(crop->m_pAxialSlider->lowerValue(), 20);
        EXPECT_EQ(crop->m_pAxialSlider->upperValue(), 79);
    }
}

TEST(StlExportInViewer, WritesTheSurfaceWithTheBarAtTheEnd)
{
    StudyDialogs s;
    ASSERT_TRUE(s.OpenBall());
    QTemporaryDir out;
    QString opened;
    auto run = [&](StlExport& dialog) {
        dialog.SetFolderChooser([&](QWidget*) { return out.path(); });
        dialog.SetFolderOpener([&](const QString& folder) { opened = folder; });
        dialog.line_filename->setText(QStringLiteral("jaw"));
        dialog.show();
        dialog.OnBnclickedOK();
    };
    StlExport first;
    run(first);
    const QString path = out.path() + QStringLiteral("/jaw.stl");
    ASSERT_FALSE(s.messages.empty());
    EXPECT_EQ(s.messages.back().title, QStringLiteral("Export complete")) << s.messages.back().text.toStdString();
    // The message names the file and its unit: other tools assume millimetres.
    EXPECT_EQ(s.messages.back().text, QStringLiteral("Export File: ") + path
                                          + QStringLiteral("\nCoordinates in centimetres (1 unit = 1 cm)"));
    EXPECT_TRUE(first.label_units->text().contains(QStringLiteral("centimetres")));
    EXPECT_EQ(first.progressBar->value(), 100);
    EXPECT_EQ(first.result(), QDialog::Accepted);
    EXPECT_EQ(opened, out.path());
    const qint64 size = QFileInfo(path).size();
    EXPECT_GT(size, 84);
    // A binary STL has 84 bytes of header and count, then 50 per triangle: ten triangles make 584
    // bytes. A remainder would mean a triangle cut short or stray bytes.
    EXPECT_EQ((size - 84) % 50, 0);

    // The same name again: refused, the first file kept, the dialog still open.
    opened.clear();
    StlExport second;
    run(second);
    EXPECT_EQ(s.messages.back().title, QStringLiteral("Can not STL export"));
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(QFileInfo(path).size(), size);
    // The variable was cleared before the second run, so it is empty only if the refused export
    // opened no folder.
    EXPECT_TRUE(opened.isEmpty());
}

TEST(SettingDialogInViewer, ACapturedShortcutWorksAfterARestart)
{
    // The key is captured and saved to the file of one base folder ...
    QByteArray saved;
    {
        // The scope ends this settings environment before the restart is played out; only the
        // saved bytes are carried over.
        dialogtest::SettingsEnv settings;
        SettingDialog& d = settings.Open();
        d.show();
        // The click makes the dialog wait for a key, so it has to come before the key press, which
        // is sent straight to the dialog and needs no window focus.
        d.ui.m_btnArrow->click();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier);
        QCoreApplication::sendEvent(&d, &press);
        d.on_clicked_saved();
        saved = settings.FileBytes();
    }
    // Portable text does not depend on the system's language, so the element sought holds
    // Alt+Shift+R everywhere.
    const QString key = QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_R).toString(QKeySequence::PortableText);
    ASSERT_TRUE(saved.contains(QStringLiteral("<ShortCut_Arrow>%1</ShortCut_Arrow>").arg(key).toUtf8()));

    // ... and the next start reads that file before its window makes the shortcuts.
    MainXMLConfigManager* config = MainXMLConfigManager::GetInstance();
    QTemporaryDir restart;
    const QString file = restart.filePath(QStringLiteral("Config.xml"));
    {
        // The file object ends with this scope, which flushes and closes the file before
        // LoadSettingFile reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(saved) == saved.size());
    }
    ASSERT_TRUE(config->LoadSettingFile(file));
    // Comes after the settings file is loaded, because it takes the keys from there, and before
    // StudyDialogs, whose viewer makes its shortcuts from them.
    ShortCutSetMgr::GetInstance()->LoadXML();
    {
        StudyDialogs s;
        QShortcut* arrow = s.env.viewer->GetShortcut(5);
        EXPECT_EQ(arrow->key(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_R));
        ASSERT_NE(s.Tools()->m_pGroupButtons, nullptr);
        QPushButton* button = s.Tools()->m_pGroupButtons->m_pBtnArrow;
        ASSERT_NE(button, nullptr);
        // Unchecked first, so that the checked state afterwards can only come from the shortcut.
        // Emitting activated() stands in for the key press, which would need an active window.
        button->setChecked(false);
        emit arrow->activated();
        EXPECT_TRUE(button->isChecked());
    }
    // Both managers are singletons that outlive this test. Loading the configured file again keeps
    // the captured key from reaching later tests.
    config->LoadSettingFile(config->GetConfigPath());
    ShortCutSetMgr::GetInstance()->LoadXML();
}
