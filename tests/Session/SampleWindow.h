#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDirIterator>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AppMessages.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "DB/Framework/ToothChart.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectSaveDlg.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "SessionSupport.h"
#include "Utils/SafeFileName.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomParser.h"
#include "Utils/VolumeData.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantSliceView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "ImplantViews/ImplantViewTestSupport.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace sessiontest {

// The main window on the bundled sample study, opened as a user opens it;
// SOLVANE_SHOTS_SIZE (e.g. 1280x800) sizes the window.
class SampleWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShowWindow();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->GetUi().m_btnMainOpen->click();
        Settle(400);
        ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    }

    // The main window shown, no study open yet. Without waitForScreen it is
    // left as the program leaves it at start-up: shown, not yet drawn.
    void ShowWindow(bool waitForScreen = true)
    {
        sample = BuiltData() + "/SampleStudy/IM0001";
        if (qgetenv("SOLVANE_BINARY_DIR").isEmpty() || !QFileInfo::exists(sample))
            GTEST_SKIP() << "sample study not built";
        CopyData(base.path());
        solvane::SetMessageHandler([this](solvane::MessageKind k, const QString& t, const QString& x) {
            // A test that opens the next study or project after its edits
            // lets its plan and report page go unsaved, as a user who keeps
            // nothing of them:
            // the question is expected, no message to report.
            if (x == QCoreApplication::translate("solvaneViewer", "Do you want to save project file?")
                || x == QCoreApplication::translate("ReportWidget", "Do you want to save your changes?"))
                return QMessageBox::No;
            messages << t + ": " + x;
            return k == solvane::MessageKind::Question || k == solvane::MessageKind::QuestionWithCancel
                       ? QMessageBox::Yes
                       : QMessageBox::Ok;
        });
        solvane::SetOpenFileDialog([this](const QString&, const QString&, const QString&) { return sample; });
        gfx::Device::installDefaultFormat();
        // The views draw as the program draws them: once per turn of the
        // event loop, only when shown, the 3D views' full frame at rest.
        RenderScheduler::Instance().SetMode(RenderScheduler::Mode::OnDemand);
        app.m_strEffectFolder = solvane::test::effectDir();
        SetApp(&app);
        window = std::make_unique<solvaneViewer>();
        BeforeDevice();
        ASSERT_TRUE(app.InitDirect3D(window.get()));
        ASSERT_TRUE(app.CreateVolumeObjects());
        ASSERT_TRUE(window->InitWorkspaces());
        const QByteArray size = qgetenv("SOLVANE_SHOTS_SIZE");
        const QStringList wh = QString::fromLatin1(size).split(QLatin1Char('x'));
        if (wh.size() == 2)
            window->setGeometry(0, 0, wh[0].toInt(), wh[1].toInt());
        else
            window->setGeometry(0, 0, 1500, 940);
        window->show();
        if (!waitForScreen)
            return;
        QElapsedTimer t;
        t.start();
        while ((!window->windowHandle() || !window->windowHandle()->isExposed()) && t.elapsed() < 30000)
            Settle(20);
        Settle(200);
    }

    // What main does between the window's construction and the device: a
    // test that starts as main does with a study named puts it here.
    virtual void BeforeDevice() {}

    void TearDown() override
    {
        if (window) {
            app.CloseStudy();
            window->hide();
        }
        window.reset();
        RenderScheduler::Instance().SetMode(RenderScheduler::Mode::Immediate);
        ProjectLoad::SetFolderHook({});
        SetApp(nullptr);
        solvane::SetOpenFileDialog(nullptr);
        solvane::SetMessageHandler(nullptr);
    }

    // The open button, and the study's first file chosen in the file dialog.
    void OpenStudy(const QString& first)
    {
        ASSERT_FALSE(first.isEmpty());
        sample = first;
        messages.clear();
        window->GetUi().m_btnMainOpen->click();
        Settle(300);
        ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }

    PanoramaManager* Manager() const { return window->GetPanoramaManager(); }
    PanoramaWidget* Panel() const { return Manager()->GetPanoramaWidget(); }
    PanoramaView* Pano() const { return Panel()->GetPanoramaView(); }
    ToolGroupButtons& Buttons() const { return *window->GetMainToolManager()->m_pGroupButtons; }

    // The panorama work space's 3D view drawn anew, as a change would draw
    // it, and read off the screen.
    QImage VolumeViewDrawnAnew()
    {
        Manager()->UpdateViews(0, 0, 0);
        Settle();
        RenderScheduler::Instance().FlushPendingRenders();
        Settle(100);
        return ShotOf(Panel()->GetVolumeView());
    }

    // One mouse event of the user's hand at a point of the widget.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Click(QWidget* w, QPoint p)
    {
        Mouse(w, QEvent::MouseMove, p);
        Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    }
    void DoubleClick(QWidget* w, QPoint p)
    {
        Click(w, p);
        Mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    }
    static QPoint At(QWidget* w, double fx, double fy) { return QPoint(int(w->width() * fx), int(w->height() * fy)); }

    // ---- the work spaces as a user reaches them ----

    // The study's value in HU at a world point; far below air outside it.
    float Hu(const gfx::Vec3& p) const
    {
        const VData* voxels = DcmtkVolumeReader::GetInstance()->m_pVolume.get();
        const int index = voxels ? GridStoredIndex(app.m_pVolume[0]->StudyVoxelGrid(), p) : -1;
        return index < 0 ? -5000.0f
                         : TextureValue(voxels->GetVoxel(index), app.m_volumeInfo.rescaleSlope,
                                        app.m_volumeInfo.rescaleIntercept)
                - 1024.0f;
    }

    // Where the jaw lies in the axial slice the view shows, found as the
    // user finds it by eye: the bone's middle along rays fanning forward
    // from inside the arch.
    std::vector<gfx::Vec3> ArchInTheSlice(PanoramaAxialView* axial) const
    {
        const QRect shown = axial->SliceScreenRect() & axial->rect();
        const float z = axial->ScreenToWorld(float(shown.center().x()), float(shown.center().y())).z;
        const float hx = app.m_volumeInfo.extent[0] / 2, hy = app.m_volumeInfo.extent[1] / 2;
        // Bone and teeth of the sample study are 700 HU and more.
        const auto bone = [&](float x, float y) { return Hu(gfx::Vec3(x, y, z)) >= 700.0f; };
        double sx = 0, sy = 0;
        int n = 0;
        for (float x = -hx; x < hx; x += 0.05f)
            for (float y = -hy; y < hy; y += 0.05f)
                if (bone(x, y)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        std::vector<gfx::Vec3> arch;
        if (n < 100)
            return arch;
        const float cx = float(sx / n), cy = float(sy / n);
        // The front of the arch is towards +y; the fan runs from the back of
        // one side round the front to the back of the other.
        for (float degrees : {200.0f, 160.0f, 125.0f, 90.0f, 55.0f, 20.0f, -20.0f}) {
            const float a = degrees * float(M_PI) / 180.0f;
            const float dx = std::cos(a), dy = std::sin(a);
            float first = -1, last = -1;
            for (float t = 0; t < 2 * std::max(hx, hy); t += 0.02f) {
                const bool in = bone(cx + dx * t, cy + dy * t);
                if (in && first < 0)
                    first = t;
                if (first >= 0) {
                    if (!in)
                        break;
                    last = t;
                }
            }
            if (first >= 0)
                arch.push_back(gfx::Vec3(cx + dx * (first + last) / 2, cy + dy * (first + last) / 2, z));
        }
        return arch;
    }

    // A new arch on the panorama axial view through the jaw it shows.
    void DrawCurve()
    {
        PanoramaAxialView* axial = Panel()->GetAxialView();
        axial->RenderScene();
        const std::vector<gfx::Vec3> arch = ArchInTheSlice(axial);
        ASSERT_GE(arch.size(), 4u) << "no jaw in the axial slice";
        DrawCurveThrough(arch);
    }

    // A new arch on the panorama axial view through these points: a click on
    // each and a double click on the last to end it.
    void DrawCurveThrough(const std::vector<gfx::Vec3>& arch)
    {
        PanoramaAxialView* axial = Panel()->GetAxialView();
        std::vector<QPoint> points;
        for (const gfx::Vec3& p : arch)
            points.push_back(axial->WorldToScreen(p).toPoint());
        // Along the arch, from the screen's left to its right, as the user draws it.
        if (points.front().x() > points.back().x())
            std::reverse(points.begin(), points.end());
        for (const QPoint& p : points)
            ASSERT_TRUE(axial->SliceScreenRect().contains(p)) << p.x() << "," << p.y();
        QAbstractButton* create = Panel()->m_pCreateCurveButton;
        ASSERT_TRUE(create && create->isEnabled());
        create->click();
        Settle();
        ASSERT_TRUE(axial->m_bCreatingCurve);
        for (const QPoint& p : points)
            Click(axial, p);
        DoubleClick(axial, points.back());
        Settle();
        ASSERT_FALSE(axial->m_bCreatingCurve);
        ASSERT_GE(axial->m_curve.m_vecControlPoints.size(), 4u);
    }

    // The catalogue dialog for this tooth, then a double click on bone of the
    // panorama work space's 3D view, dx pixels right of its centre or further along.
    // The next catalogue dialog is answered with the tooth's fixture and OK;
    // any other dialog is closed.
    void AnswerCatalogueWithTooth(int tooth)
    {
        WhenModal([tooth](QWidget* modal) {
            auto* dialog = qobject_cast<AddFixtureDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            QAbstractButton* b = dialog->m_pToothButtonGroup->button(ToothChart::IdOfTooth(tooth));
            b->pressed();
            b->click();
            dialog->ui.Button_OK->click();
        });
    }

    void AddAndPlaceAt(int tooth, int dx)
    {
        AnswerCatalogueWithTooth(tooth);
        const size_t before = app.m_vecFixtures.size();
        QAbstractButton* add = Panel()->m_pAddImplantButton;
        ASSERT_TRUE(add->isEnabled());
        add->click();
        Settle();
        ASSERT_EQ(app.m_vecFixtures.size(), before + 1) << messages.join(" | ").toStdString();
        // The view at rest: a pick maps through its last frame's camera.
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        const QPoint centre = view->rect().center();
        QPoint bone(-1, -1);
        for (int r = 0; r < view->width() / 2 && bone.x() < 0; r += 6)
            for (int dy : {0, -r / 2, r / 2})
                if (bone.x() < 0 && view->HitTestBone(float(centre.x() + dx + r), float(centre.y() + dy)))
                    bone = centre + QPoint(dx + r, dy);
        ASSERT_GE(bone.x(), 0) << "no bone under the 3D view";
        Mouse(view, QEvent::MouseMove, bone);
        Mouse(view, QEvent::MouseButtonDblClick, bone, Qt::LeftButton, Qt::LeftButton);
        Settle();
        ASSERT_EQ(app.m_vecFixtures.back().m_bPlaced, 1);
    }

    // Where implant k's own origin shows in the panorama work space's 3D view.
    QPoint FixtureIn3D(int k) const
    {
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, k);
        float s[2];
        const gfx::Vec3 origin(0, 0, 0);
        view->WorldToScreen(&origin, s, &M);
        return QPoint(int(s[0]), int(s[1]));
    }

    PanoramaSuperPano* SuperPano() const { return Panel()->GetSuperPano(); }

    // Where the super-panorama draws implant k: its outline point nearest the outline's middle.
    QPoint OnSuperPano(int k) const
    {
        const std::vector<gfx::Vec3>& outline = app.m_vecFixtures[size_t(k)].m_vecPanoOutline;
        gfx::Vec2 mid(0, 0);
        for (const gfx::Vec3& v : outline) {
            const gfx::Vec2 s = SuperPano()->ToScreen(v);
            mid.x += s.x / float(outline.size());
            mid.y += s.y / float(outline.size());
        }
        QPoint best;
        float nearest = 1e9f;
        for (const gfx::Vec3& v : outline) {
            const gfx::Vec2 s = SuperPano()->ToScreen(v);
            const float d = std::hypot(s.x - mid.x, s.y - mid.y);
            if (d < nearest) {
                nearest = d;
                best = QPoint(int(s.x), int(s.y));
            }
        }
        return best;
    }

    // A drag along the selected implant's ring in an implant slice view,
    // from the top of the ring round by the given angle (counterclockwise on
    // the screen).
    void TurnByImplantRing(ImplantSliceView* v, double degrees)
    {
        ASSERT_TRUE(v->isVisible());
        v->RenderScene();
        ASSERT_FALSE(app.m_vecFixtures[size_t(app.m_nSelectedFixture)]
                         .m_vecManipMesh[size_t(v->Constants().ringMesh)]
                         .empty());
        const auto onRing = [&](double at) { return OnImplantRing(v, at); };
        const QPoint from = onRing(90);
        Mouse(v, QEvent::MouseMove, from);
        Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            Mouse(v, QEvent::MouseMove, onRing(90 + degrees * step / 4), Qt::NoButton, Qt::LeftButton);
        Mouse(v, QEvent::MouseButtonRelease, onRing(90 + degrees), Qt::LeftButton);
        Settle();
    }

    // Where the selected implant's ring shows in an implant slice view, at
    // the angle (degrees, counterclockwise on the screen) from its centre:
    // the middle of the ring triangle nearest that direction.
    QPoint OnImplantRing(ImplantSliceView* v, double at) const
    {
        return implanttest::OnRing(v, app.m_vecFixtures[size_t(app.m_nSelectedFixture)], at);
    }

    void SelectPanoramaWorkspace()
    {
        if (app.m_nWorkspace != 1) {
            app.m_bImplantMode = 0;
            window->SwitchWorkspace(0);
        }
        // No redraw asked for here: the switch draws what it changed, and
        // asking drew every view of the work space a second time.
        Settle(150);
    }

    // The panorama work space on the single-layer panorama (it opens on the
    // thick slab), the window active for the keys.
    void ShowSingleLayerPanorama()
    {
        SelectPanoramaWorkspace();
        if (!Pano()->isVisible())
            Panel()->m_pSuperPanoButton->click();
        Settle(100);
        // Keys reach the main window's shortcuts only in the active window.
        QApplication::setActiveWindow(window.get());
        Settle(100);
    }

    void SelectImplantWorkspace()
    {
        if (app.m_nWorkspace != 2) {
            app.m_bImplantMode = 1;
            window->SwitchWorkspace(0);
        }
        // No redraw asked for here: the switch draws what it changed, and
        // asking drew every view of the work space a second time.
        Settle(150);
    }

    // The main tab bar, as a user clicks a work space's tab.
    void ClickTab(int index)
    {
        QTabBar* bar = window->GetUi().MainTabWidgetContainer->tabBar();
        const QPoint c = bar->tabRect(index).center();
        Mouse(bar, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        Mouse(bar, QEvent::MouseButtonRelease, c, Qt::LeftButton);
        Settle(300);
    }

    // The save button, the name (and what fill adds), Save; the project
    // file it writes.
    QString SaveProject(const QString& name, std::function<void(ProjectSaveDlg*)> fill = {})
    {
        WhenModal([name, fill](QWidget* modal) {
            auto* dialog = qobject_cast<ProjectSaveDlg*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            if (fill)
                fill(dialog);
            dialog->m_lineEditFileName->setText(name);
            dialog->btnOK->click();
        });
        QAbstractButton* save = window->GetUi().m_btnMainSave;
        EXPECT_TRUE(save->isEnabled());
        save->click();
        Settle(100);
        const QString folder = solvane::ProjectPatientFolder(base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                                             app.m_studyInfo.patientId, app.m_studyInfo.patientName);
        return QDir(folder).filePath(solvane::SafeFileNamePart(name) + ".xml");
    }

    // The project-open button, the dialog's folder button on this folder;
    // then act on the listed projects.
    void OpenProjectDialog(const QString& folder, std::function<void(ProjectLoad*)> act)
    {
        ProjectLoad::SetFolderHook([folder] { return folder; });
        WhenModal([act](QWidget* modal) {
            auto* dialog = qobject_cast<ProjectLoad*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->btnFolder->click();
            Settle(300);
            act(dialog);
        });
        QAbstractButton* open = window->GetUi().m_btnMainProjectOpen;
        ASSERT_TRUE(open->isEnabled());
        open->click();
    }

    // The project-open button, the saved project's preview, Load.
    void ReopenProject(const QString& project)
    {
        bool listed = false;
        OpenProjectDialog(QFileInfo(project).absolutePath(), [&listed](ProjectLoad* dialog) {
            listed = dialog->m_pThumbModel->rowCount() == 1;
            const QRect r = dialog->m_pListView->visualRect(dialog->m_pThumbModel->index(0, 0));
            QWidget* viewport = dialog->m_pListView->viewport();
            Mouse(viewport, QEvent::MouseButtonPress, r.center(), Qt::LeftButton, Qt::LeftButton);
            Mouse(viewport, QEvent::MouseButtonRelease, r.center(), Qt::LeftButton);
            Settle(50);
            dialog->btnLoad->click();
        });
        Settle(360);
        EXPECT_TRUE(listed) << "the project's preview is listed";
    }

    QImage Screen() const
    {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A view as the screen shows it.
    QImage ShotOf(QWidget* v) const
    {
        const QPoint at = v->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), v->width(), v->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // A point at fractions of the image a measuring view shows.
    static QPoint OnImage(PanoramaMeasuringView* v, double fx, double fy)
    {
        const QRect image = v->SliceScreenRect() & v->rect();
        return QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * fy));
    }
    // The captures written so far.
    int Captures() const
    {
        int n = 0;
        QDirIterator it(base.path(), QStringList{QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }
    void Shot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
        if (!dir.isEmpty())
            Screen().save(QDir(dir).filePath(name + ".png"));
    }


    // The button panels of the three kinds of work space, for sheets of
    // their faces and tooltips.
    struct PanelGroup
    {
        QString name, file;
        QWidget* root;
    };
    std::vector<PanelGroup> PanelGroups() const
    {
        return {{QStringLiteral("Panorama and implant work spaces"), QStringLiteral("panorama"), Panel()->parentWidget()},
                {QStringLiteral("MPR work space"), QStringLiteral("mpr"),
                 window->GetMPRManager()->GetMPRWidget()->parentWidget()},
                {QStringLiteral("Cross-section work space"), QStringLiteral("cross-section"),
                 window->GetCrossSectionManager()->GetCrossSectionWidget()->parentWidget()}};
    }
    // The buttons of a panel that show a face: a picture, an icon or a word.
    static QList<QAbstractButton*> FacedButtons(QWidget* root)
    {
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (!b->styleSheet().isEmpty() || !b->icon().isNull() || !b->text().isEmpty())
                buttons << b;
        return buttons;
    }
    // Every button's face beside its tooltip, three columns.
    static QImage FaceSheet(const PanelGroup& g)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        const QFontMetrics fm(font);
        const int row = 50, column = 420, columns = 3;
        const QList<QAbstractButton*> buttons = FacedButtons(g.root);
        const int rows = (buttons.size() + columns - 1) / columns;
        QImage sheet(column * columns + 20, rows * row + 50, QImage::Format_RGB32);
        sheet.fill(QColor(24, 29, 34));
        QPainter p(&sheet);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(10, 8, sheet.width() - 20, 24), Qt::AlignLeft | Qt::AlignVCenter, g.name);
        for (int i = 0; i < buttons.size(); ++i) {
            QAbstractButton* b = buttons[i];
            const QPoint at(10 + (i % columns) * column, 40 + (i / columns) * row);
            QSize size = b->size();
            if (size.width() > 140 || size.height() > 44)
                size.scale(140, 44, Qt::KeepAspectRatio);
            p.drawPixmap(QRect(at, size), b->grab());
            p.setPen(QColor(255, 214, 94));
            p.drawText(QRect(at.x() + 150, at.y(), column - 160, 44), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       fm.elidedText(b->toolTip(), Qt::ElideRight, 2 * (column - 160)));
        }
        p.end();
        return sheet;
    }

    solvane::test::TempBase base;
    solvaneApp app;
    std::unique_ptr<solvaneViewer> window;
    QString sample;
    QStringList messages;
};

// The main window shown without a study, and a folder for the studies the
// test writes and opens.
class StudiesWindow : public SampleWindow
{
protected:
    void SetUp() override
    {
        ShowWindow();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(root.isValid());
    }

    QTemporaryDir root;
};

} // namespace sessiontest
