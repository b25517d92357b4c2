/*
 * Places, turns, selects, deletes and records implants for the MPR slice views, working on the
 * lists in solvaneApp, where the fixture, abutment and crown of one implant share an index. The
 * abutment and crown lists may be shorter than the fixture list, so an index is checked against
 * them before use. The set-up functions work on m_nSelectedFixture and mark the part placed, which
 * keeps them from running on it twice. PlacedRecord copies the pose as it stands, so it belongs
 * after the last turn of a placement.
 */
#include "Views/MPR/MprImplantSteps.h"

#include "DB/Framework/ImplantManipulators.h"
#include "Views/Implant/ImplantSeat.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"

#include <cfloat>
#include <cmath>

namespace MprImplantSteps {

// An empty ring gives -1, and so does one whose points all lie 10000 or more away, the starting
// best. With points at x 0 and 10 and p at 7, the distances 7 and 3 give index 1.
int NearestRingIndex(const std::vector<gfx::Vec2>& ring, gfx::Vec2 p)
{
    int nearest = -1;
    float best = 10000.0f;
    for (size_t k = 0; k < ring.size(); ++k) {
        const float d = std::hypot(ring[k].x - p.x, ring[k].y - p.y);
        if (d < best) {
            best = d;
            nearest = int(k);
        }
    }
    return nearest;
}

// The size of the jump does not count: going from 2 to 5 turns by 3 degrees, just as 2 to 3 does.
float RingStepDegrees(int index, int previous)
{
    if (index == previous)
        return 0.0f;
    return index > previous ? 3.0f : -3.0f;
}

// Solves the three equations n . p = d by Cramer's rule, each d taken from one corner of the
// plane's outline. Normals along x, y and z with d of 2, 3 and 4 give det 1 and the point 2, 3, 4.
// On false the output is left unwritten.
bool PlanesCommonPoint(const MprPlaneSet& planes, gfx::Vec3* point)
{
    gfx::Vec3 n[3];
    float d[3];
    for (int k = 0; k < 3; ++k) {
        n[k] = PlaneNormal(planes, k + 1);
        d[k] = gfx::Vec3Dot(n[k], planes.m_outlineB[k][0]);
    }
    const gfx::Vec3 c12 = gfx::Vec3Cross(n[1], n[2]);
    const gfx::Vec3 c20 = gfx::Vec3Cross(n[2], n[0]);
    const gfx::Vec3 c01 = gfx::Vec3Cross(n[0], n[1]);
    const float det = gfx::Vec3Dot(n[0], c12);
    // With unit normals det lies between -1 and 1 and nears 0 as two planes become parallel. The
    // negated form also rejects a NaN, which a plain <= test would let through.
    if (!(std::fabs(det) > 1e-6f))
        return false;
    *point = (c12 * d[0] + c20 * d[1] + c01 * d[2]) * (1.0f / det);
    return true;
}

// Corner order sets the sign: c0 at the origin, c1 on x and c3 on y give +z, and swapping c1 and
// c3 gives -z. A plane number other than 1 or 2 reads the third outline.
gfx::Vec3 PlaneNormal(const MprPlaneSet& planes, int plane)
{
    const int s = plane == 1 ? 0 : plane == 2 ? 1 : 2;
    const gfx::Vec3* c = planes.m_outlineB[s];
    return gfx::Vec3Normalize(gfx::Vec3Cross(c[1] - c[0], c[3] - c[0]));
}

void TurnToPlanes(FixtureObject& f, float sagittal, float coronal, float axial, bool upperJaw)
{
    const float angles[3] = {upperJaw ? sagittal : -sagittal, coronal, axial};
    gfx::Vec3* axes[3] = {&f.m_vAxisX, &f.m_vAxisY, &f.m_vAxisZ};
    for (int k = 0; k < 3; ++k) {
        // The axis is read through the pointer at each pass, so the later turns use axes already
        // moved by the earlier ones; another order of angles would give another pose.
        const gfx::Matrix R = gfx::MatrixRotationAxis(*axes[k], angles[k] * 0.017453292f);
        f.m_matRotation = f.m_matRotation * R;
        for (int j = 0; j < 3; ++j)
            if (j != k)
                *axes[j] = gfx::Vec3TransformNormal(*axes[j], R);
    }
}

gfx::Vec3 DialogPlacement(const gfx::Vec3& crossing, const gfx::Vec3& axialNormal, const FixtureInfo& info,
                          bool upperJaw)
{
    // A length text of 10 gives 10 * 0.1 * 0.5 = 0.5. Text that is not a number reads as 0 and
    // leaves the fixture on the crossing.
    const float h = info.m_strLength.toFloat() * 0.1f * 0.5f;
    return upperJaw ? crossing - axialNormal * h : crossing + axialNormal * h;
}

bool DeleteImplant(PanoramaManager& manager, solvaneApp& app, int index)
{
    if (index < 0 || index >= int(app.m_vecFixtures.size()))
        return false;
    // Comes before the history and the selection are touched, so a refused removal changes neither
    // here.
    if (!manager.RemoveImplant(index))
        return false;
    // No step from before the deletion can be undone after it: the next
    // undo would take back an older step than the last, or another implant's.
    manager.EraseUndoRecords(0, 0);
    // Counted after the removal: three left select index 2, and none left gives -1, which the
    // set-up functions reject.
    app.m_nSelectedFixture = int(app.m_vecFixtures.size()) - 1;
    return true;
}

std::unique_ptr<PlacementUndoRecord> PlacedRecord(const PanoramaManager& manager, const solvaneApp& app, int i)
{
    if (i < 0 || i >= int(app.m_vecFixtures.size()))
        return nullptr;
    const FixtureObject& f = app.m_vecFixtures[size_t(i)];
    auto d = std::make_unique<PlacementUndoData<ImplantAddUndoState>>();
    ImplantAddUndoState& st = d->m_state;
    st.tooth = f.m_info.m_strID.toInt();
    st.fixtureProduct = f.m_info.m_strProduct;
    st.fixturePlatform = f.m_info.m_strPlatform;
    st.fixtureBody = f.m_info.m_strBody;
    st.fixtureLength = f.m_info.m_strLength;
    // The app's combo indices are read from 1 to 4 and stored from 0 to 3.
    for (int k = 0; k < 4; ++k)
        st.fixtureCombos[k] = app.m_fixtureComboIndex[k + 1];
    // Without an abutment at this index the fields keep their defaults; the combo choices below
    // are copied either way.
    if (i < int(app.m_vecAbutments.size())) {
        const AbutmentObject& a = app.m_vecAbutments[size_t(i)];
        st.abutmentProduct = a.m_info.m_strProduct;
        st.abutmentPlatform = a.m_info.m_strPlatform;
        st.abutmentAngle = a.m_info.m_strAngle;
        st.abutmentLength = a.m_info.m_strLength;
        st.abutmentPosition = a.m_vPosition;
    }
    for (int k = 0; k < 4; ++k)
        st.abutmentCombos[k] = app.m_abutmentComboIndex[k + 1];
    st.fixture = i;
    st.storedIndex = i;
    st.pose = PoseOf(app, i);
    (void)manager;
    auto r = std::make_unique<PlacementUndoRecord>();
    // Kind and payload type are set as a pair, here and in MovedRecord, and must be changed
    // together.
    r->m_nKind = UndoImplantPlaced;
    r->m_pPayload = std::move(d);
    return r;
}

std::unique_ptr<PlacementUndoRecord> MovedRecord(const FixtureUndoState& before)
{
    auto d = std::make_unique<PlacementUndoData<FixtureUndoState>>();
    d->m_state = before;
    auto r = std::make_unique<PlacementUndoRecord>();
    r->m_nKind = UndoFixtureMoved;
    r->m_pPayload = std::move(d);
    return r;
}

FixtureUndoState PoseOf(const solvaneApp& app, int i)
{
    FixtureUndoState pose;
    pose.m_nFixture = i;
    // An index outside the list is still kept in the returned pose, and RecordPoseStep turns the
    // pose away by it.
    if (i < 0 || i >= int(app.m_vecFixtures.size()))
        return pose;
    const FixtureObject& f = app.m_vecFixtures[size_t(i)];
    pose.m_vPosition = f.m_vPosition;
    pose.m_matRotation = f.m_matRotation;
    pose.m_vDirX = f.m_vAxisX;
    pose.m_vDirY = f.m_vAxisY;
    pose.m_vDirZ = f.m_vAxisZ;
    return pose;
}

void RecordPoseStep(PanoramaManager* manager, const solvaneApp& app, const FixtureUndoState& before,
                    bool dragging)
{
    const int i = before.m_nFixture;
    // The range tests must stand before the list access. A drag the manager holds on another
    // fixture does not block this step.
    if (!manager || dragging || i < 0 || i >= int(app.m_vecFixtures.size()) ||
        app.m_vecFixtures[size_t(i)].m_bPlaced != 1 || manager->m_dragStartFixture.m_nFixture == i)
        return;
    std::unique_ptr<PlacementUndoRecord> record = MovedRecord(before);
    manager->PushUndoRecord(record);
}

void SelectImplant(solvaneApp& app, int i)
{
    if (i < 0 || i >= int(app.m_vecFixtures.size()))
        return;
    app.m_nSelectedFixture = i;
    // One implant shows its manipulator and leads the implant views.
    for (FixtureObject& other : app.m_vecFixtures)
        other.m_bViewTarget = 0;
    FixtureObject& f = app.m_vecFixtures[size_t(i)];
    f.m_bHighlighted = 1;
    f.m_bSelected = 1;
    f.m_bViewTarget = 1;
    app.m_curFixtureInfo = f.m_info;
    if (i < int(app.m_vecAbutments.size())) {
        app.m_vecAbutments[size_t(i)].m_bHighlighted = 0;
        app.m_curAbutmentInfo = app.m_vecAbutments[size_t(i)].m_info;
    }
}

namespace {

// The drawn mesh as an exact copy of the model's whole triangles; lo, hi its box.
void CopyMesh(const std::vector<MeshVertex>& model, std::vector<MeshVertex>& drawn, gfx::Vec3& lo, gfx::Vec3& hi)
{
    // The box starts inverted so that the first vertex sets both ends.
    lo = gfx::Vec3(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = gfx::Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    std::vector<MeshVertex> copy;
    copy.reserve(model.size());
    // Written as i + 2 < size because size() - 2 would wrap round for an empty mesh. Vertices
    // after the last whole triangle are dropped: of 7, 6 are copied.
    for (size_t i = 0; i + 2 < model.size(); i += 3)
        for (size_t k = i; k < i + 3; ++k) {
            const MeshVertex& v = model[k];
            lo = gfx::Vec3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = gfx::Vec3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            copy.push_back(v);
        }
    drawn = std::move(copy);
}

// Half a turn about the y axis reverses x and z and keeps y, which is why the callers turn just
// those two axes.
gfx::Matrix UpperJawTurn(const FixtureObject& f)
{
    return gfx::MatrixRotationAxis(f.m_vAxisY, 180.0f * 0.017453292f);
}

int Selected(const solvaneApp& app)
{
    return app.m_nSelectedFixture;
}

} // namespace

bool SetUpSelectedFixture(solvaneApp& app, PanoramaManager* pano, const gfx::Vec3& placement,
                          const gfx::Vec3& anchor)
{
    const int s = Selected(app);
    // The m_bPlaced test matters for the upper jaw: a second half turn would bring the axes back.
    if (s < 0 || s >= int(app.m_vecFixtures.size()) || app.m_vecFixtures[size_t(s)].m_bPlaced == 1)
        return false;
    FixtureObject& f = app.m_vecFixtures[size_t(s)];
    f.m_nListIndex = s; // its own index, wherever it stands in the list
    if (f.m_vecModelMesh.empty())
        return false;
    f.m_vPlacePoint = anchor;
    f.m_vPosition = placement;
    const bool upper = f.m_bFlipped == 1;
    const gfx::Matrix R = UpperJawTurn(f);
    // Assigned, not multiplied, so an earlier rotation is dropped. It has to be set before the
    // guide quads are built below.
    if (upper)
        f.m_matRotation = R;
    CopyMesh(f.m_vecModelMesh, f.m_vecMesh, f.m_vBoundsMin, f.m_vBoundsMax);
    f.m_vDensityCenter = gfx::Vec3(0, 0, 0);
    f.m_vManipCenter = gfx::Vec3(0, 0, 0);
    f.m_bPlaced = 1;
    // The turned handle pair follows the upper-jaw turn.
    ImplantManipulators::BuildFixtureGuideQuads(f);
    f.m_bLockCrown = 1;
    f.m_bShowCrown = 1;
    // Set before m_curFixtureInfo is copied below, so that the copy carries it.
    f.m_info.m_strPlacedLength = f.m_info.m_strLength;
    if (upper) {
        f.m_vAxisX = gfx::Vec3TransformCoord(f.m_vAxisX, R);
        f.m_vAxisZ = gfx::Vec3TransformCoord(f.m_vAxisZ, R);
    }
    // The selected implant's own abutment and crown are cleared too: with three implants and s = 1
    // the fixtures get 0, 1, 0 and the other parts 0.
    for (size_t i = 0; i < app.m_vecFixtures.size(); ++i) {
        const int on = int(i) == s ? 1 : 0;
        app.m_vecFixtures[i].m_bSelected = app.m_vecFixtures[i].m_bHighlighted = on;
        app.m_vecFixtures[i].m_bViewTarget = on;
        if (i < app.m_vecAbutments.size())
            app.m_vecAbutments[i].m_bSelected = app.m_vecAbutments[i].m_bHighlighted =
                app.m_vecAbutments[i].m_bViewTarget = 0;
        if (i < app.m_vecCrowns.size())
            app.m_vecCrowns[i].m_bSelected = app.m_vecCrowns[i].m_bHighlighted = 0;
    }
    app.m_curFixtureInfo = f.m_info;
    if (size_t(s) < app.m_vecAbutments.size())
        app.m_curAbutmentInfo = app.m_vecAbutments[size_t(s)].m_info;
    if (pano)
        pano->m_bPlacing = false;
    return true;
}

bool SetUpSelectedAbutment(solvaneApp& app, PanoramaManager* pano)
{
    const int s = Selected(app);
    if (s < 0 || s >= int(app.m_vecAbutments.size()) || s >= int(app.m_vecFixtures.size())
        || app.m_vecAbutments[size_t(s)].m_bPlaced == 1)
        return false;
    AbutmentObject& a = app.m_vecAbutments[size_t(s)];
    if (a.m_vecModelMesh.empty())
        return false;
    a.m_vPosition = ImplantSeat::AbutmentOffset(app.m_vecFixtures[size_t(s)].m_info, a.m_info);
    CopyMesh(a.m_vecModelMesh, a.m_vecMesh, a.m_vBoundsMin, a.m_vBoundsMax);
    // Needs the box CopyMesh has just filled. Bounds of 2 and 6 give the centre 4, and a box
    // corner at -2 then moves to 2. The shift adds up, so it may run once per part, which the
    // m_bPlaced test ensures.
    const gfx::Vec3 c = (a.m_vBoundsMin + a.m_vBoundsMax) * 0.5f;
    for (auto& face : a.m_vBoxCorners)
        for (gfx::Vec3& corner : face)
            corner += c;
    a.m_vManipCenter = c;
    a.m_bPlaced = 1;
    if (pano)
        pano->m_bPlacing = false;
    return true;
}

bool SetUpSelectedCrown(solvaneApp& app)
{
    const int s = Selected(app);
    // The offset below is worked out from the fixture's and the abutment's data, so both must
    // exist at this index.
    if (s < 0 || s >= int(app.m_vecCrowns.size()) || s >= int(app.m_vecFixtures.size())
        || s >= int(app.m_vecAbutments.size()) || app.m_vecCrowns[size_t(s)].m_bPlaced == 1)
        return false;
    CrownObject& k = app.m_vecCrowns[size_t(s)];
    if (k.m_vecModelMesh.empty())
        return false;
    const FixtureObject& f = app.m_vecFixtures[size_t(s)];
    k.m_vPosition = ImplantSeat::CrownOffset(f.m_info, app.m_vecAbutments[size_t(s)].m_info);
    CopyMesh(k.m_vecModelMesh, k.m_vecMesh, k.m_vBoundsMin, k.m_vBoundsMax);
    k.m_vManipCenter = gfx::Vec3(0, 0, 0);
    k.m_bPlaced = 1;
    k.m_fScale = {{1.0f, 1.0f, 1.0f}};
    if (f.m_bFlipped == 1) {
        // Turns about the fixture's y axis, not the crown's; the fixture's own half turn left that
        // axis in place, so both parts turn over alike.
        const gfx::Matrix R = UpperJawTurn(f);
        k.m_vAxisX = gfx::Vec3TransformCoord(k.m_vAxisX, R);
        k.m_vAxisZ = gfx::Vec3TransformCoord(k.m_vAxisZ, R);
    }
    return true;
}

} // namespace MprImplantSteps
