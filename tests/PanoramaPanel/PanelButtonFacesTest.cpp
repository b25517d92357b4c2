// Every button of the panorama, MPR and cross-section panels says what it
// does: a drawn pictogram (or a word) on its face and a tooltip, never a tile
// of two or three letters.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../../tools/ButtonPictograms.h"
#include "App/StudyFixture.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "solvaneViewer.h"

namespace {

const QRegularExpression kStateSuffix(QStringLiteral(
    "(_(Normal|Nor|Over|OVer|over|Pressed|pressed|PressedOver|Disabled|disabled|Disable|OnDisabled|Resize|Over_Resize))+$"));

QString BaseName(const QString& file)
{
    QString base = file;
    base.remove(kStateSuffix);
    return base;
}

// Backgrounds behind a word or a drawn arrow, which carry no face of their own.
bool IsPlainBackground(const QString& name)
{
    return name.contains(QLatin1String("TitleBar")) || name.contains(QLatin1String("titleBar"))
           || name.contains(QLatin1String("TitleBtn")) || name.contains(QLatin1String("Arrow"));
}

QString Describe(const QAbstractButton* b)
{
    QString owner;
    for (const QObject* o = b->parent(); o && owner.isEmpty(); o = o->parent())
        owner = QString::fromLatin1(o->metaObject()->className());
    const QRect g = b->geometry();
    return QStringLiteral("button at (%1, %2) %3x%4 in %5, tooltip \"%6\"")
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(owner, b->toolTip());
}

// The pictogram on its tile as the image tool draws the normal state.
QImage DrawnFace(const QString& base, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    pictogram::Tile(p, QRectF(img.rect()), pictogram::Look::Normal);
    pictogram::Draw(p, base, QRectF(img.rect()), qMin(size.width(), size.height()) * 0.62, pictogram::Look::Normal);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

int MaxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

class PanelButtonFaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = 32;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("faces"), spec)), 1);
    }

    // The buttons of all three panels that show a face: blank stand-ins
    // without picture, icon or text are never shown.
    QList<QAbstractButton*> PanelButtons() const
    {
        QList<QWidget*> panels = {env.viewer->GetPanoramaManager()->GetPanoramaWidget(),
                                  env.viewer->GetMPRManager()->GetMPRWidget(),
                                  env.viewer->GetCrossSectionManager()->GetCrossSectionWidget()};
        QList<QAbstractButton*> buttons;
        for (QWidget* panel : panels) {
            EXPECT_NE(panel, nullptr);
            if (!panel)
                continue;
            // The boxes float in the panel's frames, children of the panel's parent at times.
            QWidget* root = panel->parentWidget() ? panel->parentWidget() : panel;
            for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
                if (!buttons.contains(b) && (!b->styleSheet().isEmpty() || !b->icon().isNull() || !b->text().isEmpty()))
                    buttons << b;
        }
        return buttons;
    }

    studytest::StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
};

} // namespace

TEST_F(PanelButtonFaces, EveryFaceIsAPictogramOrAWordAndEveryButtonHasATooltip)
{
    static const QRegularExpression url(QStringLiteral("url\\(\"?(:/solvaneViewer/Resources/[^\")]*)\"?\\)"));
    static const QRegularExpression letterTile(QStringLiteral("^\\s*[A-Za-z0-9+]{1,3}\\s*$"));
    const QList<QAbstractButton*> buttons = PanelButtons();
    ASSERT_GT(buttons.size(), 40);
    int faces = 0;
    for (QAbstractButton* b : buttons) {
        SCOPED_TRACE(Describe(b).toStdString());
        EXPECT_FALSE(b->toolTip().trimmed().isEmpty());
        EXPECT_FALSE(letterTile.match(b->text()).hasMatch()) << b->text().toStdString();
        auto it = url.globalMatch(b->styleSheet());
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            const QString file = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, -2);
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(QFile::exists(path));
            if (IsPlainBackground(file))
                continue;
            const QString base = BaseName(file);
            ASSERT_TRUE(pictogram::All().contains(base)) << "no pictogram for " << base.toStdString();
            if (file != base)
                continue;
            // The picture in the resources is the one drawn now, not an older letter tile.
            const QImage shown = QImage(path).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(shown.isNull());
            EXPECT_LE(MaxChannelDifference(shown, DrawnFace(base, shown.size())), 2);
            ++faces;
        }
    }
    EXPECT_GT(faces, 20);
}

// One face, one meaning: the volume measure and the transfer function never
// share a picture, in any work space.
TEST_F(PanelButtonFaces, VolumeMeasureAndTransferFunctionLookApart)
{
    static const QRegularExpression firstUrl(QStringLiteral("url\\(\"?([^\")]*)\"?\\)"));
    const auto face = [](const QAbstractButton* b) {
        return b ? firstUrl.match(b->styleSheet()).captured(1) : QString();
    };
    PanoramaWidget* pano = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
    MPRWidget* mpr = env.viewer->GetMPRManager()->GetMPRWidget();
    const QString measure = face(pano->m_pVolumeMeasureButton);
    const QString panoEditor = face(pano->m_pTFButton);
    const QString mprEditor = face(mpr->m_pTFButton);
    ASSERT_FALSE(measure.isEmpty());
    EXPECT_NE(measure, panoEditor);
    EXPECT_NE(measure, mprEditor);
    EXPECT_EQ(panoEditor, mprEditor);
    EXPECT_NE(pano->m_pVolumeMeasureButton->toolTip(), mpr->m_pTFButton->toolTip());
}
