// The panorama work space's 3D view: its "Warning!!!" labels stand apart,
// placed as the 2D views' labels are, instead of printing over each other.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "Views/Common/RenderScheduler.h"

namespace {

using namespace sessiontest;

class VolumeLabelsApart : public SampleWindow
{
protected:
    void SetUp() override
    {
        SampleWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
    }

    void Shown()
    {
        Settle();
        RenderScheduler::Instance().FlushPendingRenders();
        Settle();
    }
};

// Implants placed on one spot: each pair too close is warned of in red at
// its second implant; with three, the three warnings stand apart.
TEST_F(VolumeLabelsApart, WarningsOfImplantsTooCloseStandApart)
{
    const auto red = [this] {
        const QImage shot = ShotOf(Panel()->GetVolumeView());
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40;
            }
        return n;
    };
    Shown();
    const int none = red();
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 0));
    Shown();
    const int one = red() - none;
    Shot(QStringLiteral("volume-labels-one-pair"));
    ASSERT_GT(one, 40) << "the pair too close is warned of";
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(22, 0));
    Shown();
    const int three = red() - none;
    Shot(QStringLiteral("volume-labels-three-pairs"));
    EXPECT_GT(three, one * 25 / 10) << "every warning is read whole: " << one << " pixels for one, " << three
                                    << " for three";
}

} // namespace
