// Every switch and panel of the work spaces done twice, and every work space
// left for another and entered again, leaves the screen as it was; so does a
// second study, which starts each work space as the first did.
// SOLVANE_SHOTS_DIR keeps the screens of the walk.
#include "RoundTripSupport.h"
#include "MainTool/MainToolManager.h"

namespace {

using namespace sessiontest;

using Button = std::function<QAbstractButton*()>;

class ToggleRoundTrip : public RoundTripWindow
{
protected:
    struct ToggleCase
    {
        Space space;
        const char* name;
        // Pressed in turn; together a round trip. The first press changes the screen.
        std::vector<Button> presses;
    };

    std::vector<ToggleCase> Cases()
    {
        PanoramaWidget* p = Panel();
        MPRWidget* m = window->GetMPRManager()->GetMPRWidget();
        CrossSectionWidget* c = window->GetCrossSectionManager()->GetCrossSectionWidget();
        Ui_MainToolManager& tools = window->GetMainToolManager()->m_ui;
        // Buttons are rebuilt by some panels: each is looked up when pressed.
        const auto twice = [](Button b) { return std::vector<Button>{b, b}; };
        const auto sharpen = [&tools] { return tools.Button_Sharpening; };
        const auto sharpenHard = [&tools] { return tools.Button_SharpeningHard; };
        const auto measureGroup = [&tools] { return tools.Button_2DMeasurement; };
        const auto annotationGroup = [&tools] { return tools.Button_Annotation; };
        const auto captureGroup = [&tools] { return tools.Button_Capture; };
        const Button toolBox = [p] { return p->m_p3DToolButton; };
        const Button toolBoxClose = [p] { return p->m_p3DToolCloseButton; };
        std::vector<ToggleCase> cases = {
            {Panorama, "Super Pano thin and thick", twice([p] { return p->m_pSuperPanoButton; })},
            {Panorama, "curve show and hide",
             {toolBox, [p] { return p->m_pCurveOnOffButton; }, [p] { return p->m_pCurveOnOffButton; }, toolBoxClose}},
            {Panorama, "nerve show and hide",
             {toolBox, [p] { return p->m_pVisibleNerveButton; }, [p] { return p->m_pVisibleNerveButton; },
              toolBoxClose}},
            {Panorama, "3D Tools box", {toolBox, toolBoxClose}},
            {Panorama, "3D Control box", {[p] { return p->m_p3DControlButton; }, [p] { return p->m_p3DControlCloseButton; }}},
            {Panorama, "Clipping box", {[p] { return p->m_p3DClippingButton; }, [p] { return p->m_pClippingCloseButton; }}},
            {Panorama, "Curve Info panel",
             {[p] { return p->m_pCurveInfoTitleBar; }, [p] { return p->m_pCurveInfoTitleButton; }}},
            {Panorama, "Nerve Info panel",
             {[p] { return p->m_pNerveInfoTitleBar; }, [p] { return p->m_pNerveInfoTitleButton; }}},
            {Panorama, "Patient Info", twice([p] { return p->m_pPatientInfoButton; })},
            {Implant, "Super Pano thin and thick", twice([p] { return p->m_pSuperPanoButton; })},
            {Mpr, "Slice Info panel",
             {[m] { return m->m_pSliceInfoCollapseButton; }, [m] { return m->m_pSliceInfoExpandButton; }}},
            {Mpr, "Clipping box", {[m] { return m->m_pClippingButton; }, [m] { return m->m_pClippingCloseButton; }}},
            {Cross, "Super Pano thin and thick", twice([c] { return c->m_pSuperPanoButton.data(); })},
            {Cross, "Curve Info panel",
             {[c] { return c->m_pCurveInfoButton.data(); }, [c] { return c->m_pCurveInfoCollapsedButton.data(); }}},
            {Cross, "Patient Info", twice([c] { return c->m_pPatientInfoButton.data(); })},
            {Cross, "Change Layout", twice([c] { return c->m_pChangeLayoutButton.data(); })},
        };
        // The tool panel's switches and groups, in every work space.
        for (Space s : {Panorama, Implant, Mpr, Cross}) {
            cases.push_back({s, "Sharpen", twice(sharpen)});
            cases.push_back({s, "Sharpen hard", twice(sharpenHard)});
            cases.push_back({s, "Measurement group", twice(measureGroup)});
            cases.push_back({s, "Annotation group", twice(annotationGroup)});
            cases.push_back({s, "Capture group", twice(captureGroup)});
        }
        return cases;
    }

    // Each work space as the screen shows it.
    std::vector<QImage> EveryWorkspace()
    {
        std::vector<QImage> shots;
        for (Space s : {Panorama, Implant, Mpr, Cross}) {
            Enter(s);
            shots.push_back(Seen());
        }
        return shots;
    }
};

} // namespace

TEST_F(ToggleRoundTrip, EverySwitchAndPanelTwiceEveryTabAndBackAndASecondStudyLeaveTheScreenAsItWas)
{
    Enter(Panorama);
    Keep(QStringLiteral("toggles-first-study"));
    const std::vector<QImage> fresh = EveryWorkspace();

    for (const ToggleCase& c : Cases()) {
        Enter(c.space);
        const QString what = QStringLiteral("%1: %2").arg(SpaceName(c.space), c.name);
        const QImage before = Seen();
        for (size_t i = 0; i < c.presses.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(Press(c.presses[i](), what + " press " + QString::number(i + 1)));
            if (i == 0) {
                EXPECT_GT(DifferingPixels(Seen(), before), 0) << what.toStdString() << ": the press changed nothing";
            }
        }
        EXPECT_TRUE(ComesBackTo(before, what));
    }

    // A work space left for another and entered again.
    const Space spaces[] = {Panorama, Implant, Mpr, Cross};
    for (Space a : spaces)
        for (Space b : spaces) {
            if (a == b)
                continue;
            Enter(a);
            const QImage before = Seen();
            Enter(b);
            Enter(a);
            EXPECT_TRUE(ComesBackTo(before, QStringLiteral("%1 to %2 and back").arg(SpaceName(a), SpaceName(b))));
        }

    // The same study opened again starts every work space as the first did.
    messages.clear();
    window->GetUi().m_btnMainOpen->click();
    Settle(400);
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    Enter(Panorama);
    Keep(QStringLiteral("toggles-second-study"));
    const Space order[] = {Panorama, Implant, Mpr, Cross};
    for (int i = 0; i < 4; ++i) {
        Enter(order[i]);
        EXPECT_TRUE(ComesBackTo(fresh[size_t(i)], QStringLiteral("%1 after a second study").arg(SpaceName(order[i]))));
    }
}
