// Smaller things a clinician met in the main window, each read from the
// screen: the list items of the info panels and of Settings, a distance ended
// by a second click on its first end, quitting after only opening a study, the Curve Info
// lists after a second study, and the armed tool's cursor over the implant views.
#include <QAbstractItemView>
#include <QComboBox>

#include "Dialogs/SettingDialog.h"
#include "MainTool/MainToolManager.h"
#include "RoundTripSupport.h"
#include "Settings/ShortCutSetMgr.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/Measure/MeasurementRecord.h"

namespace {

using namespace sessiontest;

class SmallMends : public RoundTripWindow
{
protected:
    // The brightest pixel of a row of the combo's open list, from the screen:
    // the core of its letters.
    static int BrightestLetters(QComboBox* combo, int row)
    {
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        EXPECT_TRUE(WaitUntil([list] { return list->isVisible(); }));
        Settle(150);
        const QRect r = list->visualRect(list->model()->index(row, combo->modelColumn()));
        const QPoint at = list->viewport()->mapToGlobal(r.topLeft());
        const QImage im = list->screen()->grabWindow(0, at.x(), at.y(), r.width(), r.height()).toImage();
        combo->hidePopup();
        Settle(50);
        int best = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                best = std::max(best, qGray(im.pixel(x, y)));
        return best;
    }

    static void ExpectWhiteItems(QComboBox* combo, const char* name)
    {
        ASSERT_TRUE(combo) << name;
        ASSERT_GE(combo->count(), 2) << name;
        const int row = (combo->currentIndex() + 1) % combo->count();
        // White letters on the list's grey; the box's own #bbbbbb is 187.
        EXPECT_GT(BrightestLetters(combo, row), 230) << name << ": a row other than the current one";
    }

    // The cursor the pointer shows over the middle of a view: that of the
    // widget under it, else of its nearest ancestor with one. Named by its
    // image among the tools' cursors, or "arrow".
    static QString ShownCursor(QWidget* view)
    {
        QWidget* w = QApplication::widgetAt(view->mapToGlobal(view->rect().center()));
        EXPECT_TRUE(w == view || view->isAncestorOf(w)) << view->metaObject()->className() << " is covered";
        while (w && !w->testAttribute(Qt::WA_SetCursor))
            w = w->parentWidget();
        if (!w || w->cursor().shape() == Qt::ArrowCursor)
            return QStringLiteral("arrow");
        const QImage shown = w->cursor().pixmap().toImage();
        for (const char* file : {"Mouse_Measure_.png", "Mouse_Annotation.png", "Mouse_Capture.png"}) {
            const QImage im = QPixmap(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/")
                                      + QLatin1String(file))
                                  .toImage();
            if (!im.isNull() && im == shown)
                return QString::fromLatin1(file);
        }
        return QStringLiteral("another cursor");
    }
};

} // namespace

// The items of the Implant Info and Settings lists other than the current one
// were #bbbbbb on #828f9d, where their style sheets give white.
TEST_F(SmallMends, ListItemsAreWhiteAsTheirSheetsGive)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Enter(Implant);
    ExpectWhiteItems(Panel()->m_pProductCombo, "Implant Info: product");
    Enter(Panorama);
    ExpectWhiteItems(Panel()->m_pWidthCombo, "Curve Info: width");

    bool seen = false;
    WhenModal([&seen](QWidget* modal) {
        if (auto* dialog = qobject_cast<SettingDialog*>(modal)) {
            seen = true;
            QComboBox* list = nullptr;
            for (QComboBox* c : dialog->findChildren<QComboBox*>())
                if (!list && c->count() >= 2)
                    list = c;
            ExpectWhiteItems(list, "Settings");
        }
        modal->close();
    });
    Press(window->GetUi().m_btnMainSetting, QStringLiteral("Settings"));
    Settle(200);
    EXPECT_TRUE(seen) << "the Settings dialog";
}

// A second click on the first end of a distance left one of length 0 with a
// label and no line in the cross-section work space.
TEST_F(SmallMends, ASecondClickOnTheFirstEndDoesNotEndADistanceWithoutLength)
{
    Enter(Cross);
    CrossSectionView* view = window->GetCrossSectionManager()->GetCrossSectionWidget()->GetCrossSection0View();
    const QRect image = view->SliceScreenRect() & view->rect();
    const QPoint p = image.topLeft() + QPoint(image.width() / 4, image.height() / 2);
    const QPoint q = image.topLeft() + QPoint(image.width() * 3 / 4, image.height() / 2);
    Ui_MainToolManager& tools = window->GetMainToolManager()->m_ui;
    Press(tools.Button_2DMeasurement, QStringLiteral("Measurement"));
    EXPECT_TRUE(WaitUntil([&] { return Buttons().m_pBtnDistance->height() > 40; }));
    Settle(600);
    const QImage before = ShotOf(view);
    Press(Buttons().m_pBtnDistance, QStringLiteral("Distance"));
    Click(view, p);
    Settle();
    Click(view, p);
    Settle();
    Click(view, q);
    Settle(200);
    const std::vector<MeasurementRecord>& list = view->Measure().m_vecMeasurements;
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].m_distance.m_points.size(), 2u);
    EXPECT_GT(gfx::Vec3Length(list[0].m_distance.m_points[1].m_vPos - list[0].m_distance.m_points[0].m_vPos), 0.5f)
        << "the distance runs from the first click to the one elsewhere";
    // Its line shows between the two ends.
    const QImage after = ShotOf(view);
    int drawn = 0;
    for (int x = p.x() + 10; x < q.x() - 10; ++x)
        for (int dy = -2; dy <= 2; ++dy)
            drawn += before.pixel(x, p.y() + dy) != after.pixel(x, p.y() + dy);
    EXPECT_GT(drawn, (q.x() - p.x()) / 2) << "the line";
    Keep(QStringLiteral("distance-after-second-click"));
}

// Quitting with a study open asks to save the project, also when it was
// only opened and looked at; Cancel keeps the window.
TEST_F(SmallMends, QuittingAfterOnlyOpeningAStudyAsksToSave)
{
    QStringList questions;
    solvane::SetMessageHandler([&questions](solvane::MessageKind k, const QString& t, const QString& x) {
        if (k == solvane::MessageKind::Question || k == solvane::MessageKind::QuestionWithCancel) {
            questions << t + ": " + x;
            return QMessageBox::Cancel;
        }
        return QMessageBox::Ok;
    });
    Enter(Mpr);
    Enter(Panorama);
    window->close();
    Settle();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Exit: Do you want to save project file?")});
    EXPECT_TRUE(window->isVisible());
}

// After a second study the panorama work space's Curve Info panel had lost
// its three lists (width, interval, thickness).
TEST_F(SmallMends, ASecondStudyKeepsTheCurveInfoLists)
{
    Enter(Panorama);
    const QImage first = Seen();
    messages.clear();
    window->GetUi().m_btnMainOpen->click();
    Settle(400);
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    Enter(Panorama);
    Keep(QStringLiteral("second-study-panorama"));
    EXPECT_TRUE(ComesBackTo(first, QStringLiteral("the panorama work space after a second study")));
}

// With a measuring, annotating or capturing tool armed in the implant work
// space the implant axial, coronal and sagittal views showed the plain arrow,
// though a press there measured or captured. Each shows the tool's cursor
// now, and the arrow once the tool is let go, in this work space or the
// panorama's.
TEST_F(SmallMends, TheImplantViewsShowTheArmedToolsCursor)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Enter(Implant);
    const std::vector<QWidget*> views = {Panel()->GetImplantAxialView(), Panel()->GetImplantCoronalView(),
                                         Panel()->GetImplantSagitalView()};
    for (QWidget* v : views)
        ASSERT_TRUE(v && OnScreen(v));
    const ShortCutSetMgr* keys = ShortCutSetMgr::GetInstance();
    struct Case
    {
        const char* name;
        QString key;
        const char* image;
    };
    const Case cases[] = {{"distance", keys->GetShortCutDistance(), "Mouse_Measure_.png"},
                          {"text", keys->GetShortCutText(), "Mouse_Annotation.png"},
                          {"frame capture", keys->GetShortCutFrameArea(), "Mouse_Capture.png"}};
    const auto expectShown = [&](const char* want, const char* when) {
        for (QWidget* v : views)
            EXPECT_EQ(ShownCursor(v).toStdString(), want) << v->metaObject()->className() << ", " << when;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressKeys(c.key);
        expectShown(c.image, "armed");
        PressKey(Qt::Key_Escape);
        expectShown("arrow", "after Escape");
        // Armed here and let go in the panorama work space.
        PressKeys(c.key);
        expectShown(c.image, "armed again");
        Enter(Panorama);
        PressKey(Qt::Key_Escape);
        Enter(Implant);
        expectShown("arrow", "after Escape in the panorama work space");
    }
}
