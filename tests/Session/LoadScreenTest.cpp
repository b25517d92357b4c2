// What the main window shows while a study loads: the progress alone, over
// the work space; the work space's tool panels only once the load has ended.
// The panorama work space's tool strip and its Curve Info and Nerve Info
// panels came up over the progress, on a work space without views yet.
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <map>
#include <set>

#include "SampleWindow.h"

namespace {

using namespace sessiontest;

// Runs look each time the load's progress paints while the volume goes up:
// the read is over then and the open study, if any, closed.
class UnderTheProgress : public QObject
{
public:
    explicit UnderTheProgress(std::function<void()> look) : m_look(std::move(look)) { qApp->installEventFilter(this); }
    ~UnderTheProgress() override { qApp->removeEventFilter(this); }

    int texturePaints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QProgressDialog*>(static_cast<QWidget*>(o)->window());
        if (!dialog || !dialog->isVisible() || !dialog->labelText().contains(QLatin1String("Texture")))
            return false;
        ++texturePaints;
        m_look();
        return false;
    }

private:
    std::function<void()> m_look;
};

// Pixels of an image that stand out from its commonest colour.
int MarkedPixels(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    QRgb common = 0;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) {
            common = c;
            most = n;
        }
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            marked += std::max({std::abs(qRed(c) - qRed(common)), std::abs(qGreen(c) - qGreen(common)),
                                std::abs(qBlue(c) - qBlue(common))})
                > 30;
        }
    return marked;
}

class LoadScreen : public SampleWindow
{
protected:
    // Each test shows the window itself, nothing open yet.
    void SetUp() override {}

    // The work spaces' tool panels by name, each only while it shows.
    std::map<QString, QWidget*> Panels() const
    {
        PanoramaWidget* p = Panel();
        MPRWidget* m = window->GetMPRManager()->GetMPRWidget();
        return {{"3D tool strip", p->m_p3DToolFullBackground},
                {"3D tool strip header", p->m_p3DToolFullHeader},
                {"3D Tools button", p->m_p3DToolButton},
                {"3D Control button", p->m_p3DControlButton},
                {"Clipping button", p->m_p3DClippingButton},
                {"strip open button", p->m_p3DToolFullOpenButton},
                {"Curve Info panel", p->m_pCurveInfoPanel},
                {"Curve Info title", p->m_pCurveInfoTitleBar},
                {"Curve Info collapsed title", p->m_pCurveInfoTitleButton},
                {"curve button", p->m_pCreateCurveButton},
                {"patient info button", p->m_pPatientInfoButton},
                {"super panorama button", p->m_pSuperPanoButton},
                {"nerve button", p->m_pCreateNerveButton},
                {"Nerve Info panel", p->m_pNerveInfoPanel},
                {"Nerve Info title", p->m_pNerveInfoTitleBar},
                {"nerve thickness list", p->m_pNerveThicknessCombo},
                {"MPR Slice Info panel", m->m_pSliceInfoPanel}};
    }
    QStringList Shown() const
    {
        QStringList shown;
        for (const auto& [name, w] : Panels())
            if (w && w->isVisible())
                shown << name;
        return shown;
    }

    // Runs load and checks what showed under its progress.
    void ExpectNothingOverTheProgress(const char* what, const std::function<void()>& load)
    {
        std::set<std::string> seen;
        UnderTheProgress watch([this, &seen] {
            for (const QString& panel : Shown())
                seen.insert(panel.toStdString());
        });
        load();
        Settle(200);
        ASSERT_EQ(app.m_bStudyLoaded, 1) << what << ": " << messages.join(" | ").toStdString();
        ASSERT_GT(watch.texturePaints, 0) << what << ": the progress never showed the volume going up";
        std::string over;
        for (const std::string& s : seen)
            over += "\n  " + s;
        EXPECT_TRUE(seen.empty()) << what << ": work space panels showed during the load:" << over;
    }

    // The panorama work space after a load: the collapsed tool strip, Curve
    // Info and Nerve Info open, the tool boxes closed.
    void ExpectPanoramaPanels(const char* what)
    {
        SelectPanoramaWorkspace();
        const QStringList shown = Shown();
        for (const char* name : {"3D tool strip", "3D Tools button", "3D Control button", "Clipping button",
                                 "Curve Info panel", "Nerve Info panel", "nerve thickness list", "curve button",
                                 "super panorama button"})
            EXPECT_TRUE(shown.contains(QString::fromLatin1(name))) << what << ": " << name << " is not shown";
        EXPECT_FALSE(shown.contains(QStringLiteral("Curve Info collapsed title"))) << what;
        PanoramaWidget* p = Panel();
        for (QWidget* box : {static_cast<QWidget*>(p->m_p3DToolBox), static_cast<QWidget*>(p->m_p3DControlBox),
                             static_cast<QWidget*>(p->m_pClippingBox)})
            EXPECT_TRUE(box && !box->isVisible()) << what << ": a tool box is open";
        // The panels lie on the views: the strip in the 3D view's corner.
        const QRect volume(p->GetVolumeView()->mapTo(window.get(), QPoint(0, 0)), p->GetVolumeView()->size());
        const QRect strip(p->m_p3DToolFullBackground->mapTo(window.get(), QPoint(0, 0)),
                          p->m_p3DToolFullBackground->size());
        EXPECT_TRUE(volume.contains(strip)) << what << ": the strip lies outside the 3D view";
    }
};

} // namespace

// The first study, as at start-up, then a second one from the panorama work
// space, then a saved project opened again.
TEST_F(LoadScreen, TheWorkSpacePanelsShowOnlyOnceTheLoadHasEnded)
{
    ShowWindow();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(ExpectNothingOverTheProgress("first study", [this] {
        window->GetUi().m_btnMainOpen->click();
    }));
    ExpectPanoramaPanels("first study");

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ExpectNothingOverTheProgress("second study", [this] {
        window->GetUi().m_btnMainOpen->click();
    }));
    ExpectPanoramaPanels("second study");

    const QString project = SaveProject(QStringLiteral("load screen"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    // Closed first, so that the project brings its study in again.
    app.CloseStudy();
    Settle(100);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ExpectNothingOverTheProgress("project", [this, &project] { ReopenProject(project); }));
    ExpectPanoramaPanels("project");
}

// The program started on a study: the window is shown but not yet drawn
// when the load begins, as the first turns of the event loop are the load's.
// Where the empty work space puts its Curve Info, the screen under the
// progress stays empty while the volume goes up.
TEST_F(LoadScreen, StartUpOnAStudyShowsTheProgressAloneOverTheWorkSpace)
{
    ShowWindow(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    PanoramaWidget* p = Panel();
    ASSERT_TRUE(p->m_pCurveInfoPanel && p->m_pCurveInfoTitleBar);
    const QRect curveInfo = QRect(p->m_pCurveInfoTitleBar->geometry().topLeft(),
                                  p->m_pCurveInfoPanel->geometry().bottomRight());
    QWidget* container = p->m_pCurveInfoPanel->parentWidget();
    int worst = 0;
    QImage worstShot;
    UnderTheProgress watch([&] {
        const QPoint at = container->mapToGlobal(curveInfo.topLeft());
        const QImage shot = window->screen()
                                ->grabWindow(0, at.x(), at.y(), curveInfo.width(), curveInfo.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const int marked = MarkedPixels(shot);
        if (marked >= worst) {
            worst = marked;
            worstShot = shot;
        }
    });
    ASSERT_EQ(app.LoadStudyPath(sample), 1) << messages.join(" | ").toStdString();
    ASSERT_GT(watch.texturePaints, 0) << "the progress never showed the volume going up";
    const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
    if (!dir.isEmpty())
        worstShot.save(QDir(dir).filePath("start-up-curve-info-place.png"));
    // The panel's frame, title and three lists mark a good part of it.
    EXPECT_LT(worst, curveInfo.width() * curveInfo.height() / 50)
        << worst << " pixels of the Curve Info's place stand out under the progress";
}

// A study that cannot be read leaves the empty work space as it was, its
// Curve Info back in place.
TEST_F(LoadScreen, AStudyThatCannotBeReadLeavesTheWorkSpaceAsItWas)
{
    ShowWindow();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QStringList before = Shown();
    ASSERT_TRUE(before.contains(QStringLiteral("Curve Info panel"))) << before.join(", ").toStdString();
    QTemporaryDir empty;
    EXPECT_EQ(app.LoadStudyPath(empty.filePath("no.dcm")), 0);
    Settle(100);
    EXPECT_FALSE(messages.isEmpty()) << "the failure is told";
    EXPECT_EQ(Shown(), before);
}
