/*
 * Decides whether a tooth can take a fixture, adds the parts for it, and test-reads encrypted
 * models. Check only looks, while Place changes the application's part lists and selection and the
 * manager's occupied flags. Place does not call Check, so a caller who needs those answers has to
 * ask first.
 */
#include "DB/Framework/ToothPlacement.h"

#include "DB/Framework/FixtureCascade.h"
#include "DB/Framework/ToothChart.h"
#include "Utils/CryptographyHelper.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"

namespace ToothPlacement {

// The first reason that applies is returned, so an occupied tooth is reported as such even when
// the choice is also absent from the catalogue.
Refusal Check(const PanoramaManager& manager, const solvaneApp& app, int toothId, const FixtureInfo& choice)
{
    if (toothId < 0)
        return Refusal::NoTooth;
    if (manager.IsToothImplanted(toothId))
        return Refusal::Occupied;
    if (FixtureCascade::FindFixture(app.m_vecFixtureCatalog, choice) < 0)
        return Refusal::NotInCatalogue;
    return Refusal::None;
}

namespace {

template <typename T>
void TrimTo(std::vector<T>& list, size_t size)
{
    // Only ever shortens: a list at or below the size is left alone. Unlike resize, erasing needs
    // no default constructor.
    if (list.size() > size)
        list.erase(list.begin() + std::ptrdiff_t(size), list.end());
}

} // namespace

bool Place(PanoramaManager& manager, solvaneApp& app, int toothId, bool withAbutment)
{
    if (toothId < 0 || toothId >= ToothChart::kTeeth)
        return false;
    // The parts only ever go on behind the placed ones.
    const size_t fixtures = app.m_vecFixtures.size();
    const size_t abutments = app.m_vecAbutments.size();
    const size_t crowns = app.m_vecCrowns.size();
    const int selected = app.m_nSelectedFixture;
    const auto restore = [&] {
        TrimTo(app.m_vecFixtures, fixtures);
        TrimTo(app.m_vecAbutments, abutments);
        TrimTo(app.m_vecCrowns, crowns);
        app.m_nSelectedFixture = selected;
    };

    manager.m_nToothNumber = toothId;
    manager.m_bAbutmentMode = withAbutment;
    // The chain stops at the first failure, so no crown is tried without an abutment. The selected
    // index must then fit both lists that are written below.
    const bool placed = manager.AddFixture() && manager.AddAbutment() && manager.AddCrown();
    const int s = app.m_nSelectedFixture;
    if (!placed || s < 0 || s >= int(app.m_vecFixtures.size()) || s >= int(app.m_vecAbutments.size())) {
        restore();
        return false;
    }
    FixtureObject& f = app.m_vecFixtures[size_t(s)];
    // The implant's one abutment switch, which every view and the project file read.
    app.m_vecAbutments[size_t(s)].m_bDisplay = withAbutment ? 1 : 0;
    f.m_info.m_bDisplayAbutment = withAbutment ? 1 : 0;
    f.m_bUpperJaw = ToothChart::IsUpper(toothId) ? 1 : 0;
    f.m_bFlipped = f.m_bUpperJaw;
    manager.SetToothNumberFromFixture();
    // The flag list may be shorter than the id: with 5 flags and id 9 it grows to 10, the added
    // ones free, before flag 9 is set.
    if (size_t(toothId) >= manager.m_toothOccupied.size())
        manager.m_toothOccupied.resize(size_t(toothId) + 1, false);
    manager.m_toothOccupied[size_t(toothId)] = true;
    return true;
}

namespace {

bool CheckModel(const QString& encrypted, const std::function<bool(const QString&)>& read)
{
    if (encrypted.isEmpty())
        return false;
    return Qorin::CryptographyHelper::DecryptVelmoraFileForReading(encrypted, read);
}

} // namespace

bool CheckFixtureModel(solvaneApp& app, const QString& encryptedModel)
{
    return CheckModel(encryptedModel, [&](const QString& plain) {
        // The mesh is thrown away after the test; only whether it loads and holds vertices counts.
        std::vector<MeshVertex> mesh;
        return app.LoadFixtureStl(plain, mesh) && !mesh.empty();
    });
}

bool CheckAbutmentModel(solvaneApp& app, const QString& encryptedModel)
{
    return CheckModel(encryptedModel, [&](const QString& plain) {
        std::vector<MeshVertex> mesh;
        return app.LoadAbutmentStl(plain, mesh) && !mesh.empty();
    });
}

} // namespace ToothPlacement
