/*
 * Empties the application's lists of placed fixtures, abutments and crowns; the fixture selection
 * goes with its list, as the index would point into nothing, and without an application nothing
 * happens.
 */
#include "Views/Panorama/PanoramaVolumeView.h"

#include "solvaneApp.h"

PanoramaVolumeView::PanoramaVolumeView(QWidget* parent)
    : QWidget(parent)
{
}

void PanoramaVolumeView::ClearFixtures()
{
    if (solvaneApp* app = GetApp()) {
        app->m_vecFixtures.clear();
        app->m_nSelectedFixture = -1;
    }
}

void PanoramaVolumeView::ClearAbutments()
{
    if (solvaneApp* app = GetApp())
        app->m_vecAbutments.clear();
}

void PanoramaVolumeView::ClearCrowns()
{
    if (solvaneApp* app = GetApp())
        app->m_vecCrowns.clear();
}
