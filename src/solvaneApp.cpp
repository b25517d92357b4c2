/*
 * Holds the basic parts of the application object: the global pointer to it, the volume and study
 * records, the slot table that owns textures, effects and fonts, and the coordinate helpers.
 * SetApp stores the pointer that GetApp hands out, and the voxel conversions read their grid
 * through it as well. The setters write rescale, dimensions and study texts into the records;
 * StudyInfo::Shown filters those texts when they are read for display. On destruction, resources
 * made with the device go before the device itself.
 */
#include "solvaneApp.h"

#include <cmath>
#include <cstring>

#include "Settings/AnnotationSetMgr.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/ClinicInfoMgr.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/FTPInfoMgr.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/ShortCutSetMgr.h"
#include "Settings/ViewSetMgr.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"

using gfx::Matrix;
using gfx::Vec3;

namespace {
// Not an owning pointer: SetApp only overwrites it, so whoever creates the application object also
// deletes it and resets this.
solvaneApp* g_pApp = nullptr;
constexpr float kDegToRad = 0.017453292f;
} // namespace

solvaneApp* GetApp()
{
    return g_pApp;
}

void SetApp(solvaneApp* app)
{
    g_pApp = app;
}

void VolumeInfo::Clear()
{
    std::fill(std::begin(dims), std::end(dims), 0);
    std::fill(std::begin(extent), std::end(extent), 0.0f);
    std::fill(std::begin(spacing), std::end(spacing), 0.0f);
    sliceDistance = 0.0f;
    orientationFlag = 0;
    valueMin = valueMax = 0;
}

void StudyInfo::Reset()
{
    // Relies on the StudyText values running from 0 up to Count without gaps.
    for (int i = 0; i < int(StudyText::Count); ++i)
        Field(StudyText(i)) = QStringLiteral("NULL");
}

// Returns a reference into this record, so callers can assign through it. TubeCurrent shares the
// final return with values that have no case of their own; a new StudyText value needs its own
// case, or it would read and overwrite tubeCurrent.
QString& StudyInfo::Field(StudyText field)
{
    switch (field) {
    case StudyText::StudyDate: return studyDate;
    case StudyText::Modality: return modality;
    case StudyText::PatientName: return patientName;
    case StudyText::PatientId: return patientId;
    case StudyText::BirthDate: return birthDate;
    case StudyText::Age: return age;
    case StudyText::Sex: return sex;
    case StudyText::Kvp: return kvp;
    case StudyText::SeriesNumber: return seriesNumber;
    case StudyText::TubeCurrent:
    case StudyText::Count: break;
    }
    return tubeCurrent;
}

QString StudyInfo::Shown(StudyText field) const
{
    const QString text = Field(field).trimmed();
    if (text.isEmpty() || text == QLatin1String("NULL"))
        return QString();
    bool number = false;
    switch (field) {
    case StudyText::Kvp:
    case StudyText::TubeCurrent: {
        const double v = text.toDouble(&number);
        if (number && v == 0.0)
            return QString();
        break;
    }
    // "000Y" loses its last letter, parses to 0 and is hidden; "045Y" and "000M" are shown. A bare
    // "Y" fails to parse and is kept.
    case StudyText::Age:
        // An age in years of zero is how unknown ages are written.
        if (text.endsWith(QLatin1Char('Y'), Qt::CaseInsensitive) && text.chopped(1).toInt(&number) == 0 && number)
            return QString();
        break;
    default: break;
    }
    return text;
}

// Assigning a fresh record brings back the member defaults, so valueLength becomes -1, not 0.
void DicomHeaderRecord::Clear()
{
    *this = DicomHeaderRecord();
}

// Defined here because the header only forward-declares the resource classes, and unique_ptr needs
// the complete type to destroy what it holds.
ResourceTable::ResourceTable() = default;
ResourceTable::~ResourceTable() = default;

namespace {
// Accepts 0 to 63. For other slots the getters return null and the setters and release do nothing,
// so GetAuxTFTexture(44), which asks for slot 64, yields null.
bool inRange(int slot)
{
    return slot >= 0 && slot < ResourceTable::Count;
}
} // namespace

gfx::Texture2D* ResourceTable::texture(int slot) const
{
    return inRange(slot) ? m_textures[size_t(slot)].get() : nullptr;
}

// Takes ownership: the slot's previous texture is destroyed, and passing null empties the slot.
// With a slot out of range, the texture handed in is destroyed on return.
void ResourceTable::setTexture(int slot, std::unique_ptr<gfx::Texture2D> texture)
{
    if (inRange(slot))
        m_textures[size_t(slot)] = std::move(texture);
}

gfx::Effect* ResourceTable::effect(int slot) const
{
    return inRange(slot) ? m_effects[size_t(slot)].get() : nullptr;
}

void ResourceTable::setEffect(int slot, std::unique_ptr<gfx::Effect> effect)
{
    if (inRange(slot))
        m_effects[size_t(slot)] = std::move(effect);
}

gfx::Font* ResourceTable::font(int slot) const
{
    return inRange(slot) ? m_fonts[size_t(slot)].get() : nullptr;
}

void ResourceTable::setFont(int slot, std::unique_ptr<gfx::Font> font)
{
    if (inRange(slot))
        m_fonts[size_t(slot)] = std::move(font);
}

// One slot number indexes three separate arrays, so this drops the texture, effect and font under
// that number together.
void ResourceTable::release(int slot)
{
    if (!inRange(slot))
        return;
    m_textures[size_t(slot)].reset();
    m_effects[size_t(slot)].reset();
    m_fonts[size_t(slot)].reset();
}

solvaneApp::solvaneApp()
    : QObject(nullptr)
{
}

solvaneApp::~solvaneApp()
{
    // Effects and fonts were created with a raw device pointer, and ReleaseDirect3D leaves them
    // alone, so they must go before it destroys the device.
    for (int slot : {int(ResourceTable::GeneralEffect), int(ResourceTable::VolumeEffect),
                     int(ResourceTable::LargeFont), int(ResourceTable::SmallFont)})
        m_pResources.release(slot);
    ReleaseDirect3D();
    for (solvane::Volume*& v : m_pVolume) {
        delete v;
        v = nullptr;
    }
    for (ViewCamera*& c : m_pCamera) {
        delete c;
        c = nullptr;
    }
}

std::array<float, 6> solvaneApp::CropPercent() const
{
    std::array<float, 6> p;
    std::copy(std::begin(m_fCropPercent), std::end(m_fCropPercent), p.begin());
    return p;
}

void solvaneApp::SetRescale(double slope, double intercept)
{
    // A zero slope would map every stored value to the intercept, so 1 takes its place.
    m_volumeInfo.rescaleSlope = slope == 0.0 ? 1.0 : slope;
    m_volumeInfo.rescaleIntercept = intercept;
}

// Changes the voxel counts only; extent and spacing must be set to match for extent = spacing *
// dims to hold.
void solvaneApp::SetSampledDims(int x, int y, int z)
{
    m_volumeInfo.dims[0] = x;
    m_volumeInfo.dims[1] = y;
    m_volumeInfo.dims[2] = z;
}

void solvaneApp::SetVolumeCropped(bool cropped)
{
    m_bVolumeCropped = cropped ? 1 : 0;
}

void solvaneApp::SetStudyText(StudyText field, const QString& text)
{
    m_studyInfo.Field(field) = text;
}

ClinicInfoMgr* solvaneApp::GetClinicInfoMgr() const { return ClinicInfoMgr::GetInstance(); }
ViewSetMgr* solvaneApp::GetViewSetMgr() const { return ViewSetMgr::GetInstance(); }
CrossSliceSetMgr* solvaneApp::GetCrossSliceSetMgr() const { return CrossSliceSetMgr::GetInstance(); }
ApplicationPathSetMgr* solvaneApp::GetApplicationPathSetMgr() const { return ApplicationPathSetMgr::GetInstance(); }
GeneralSettingMgr* solvaneApp::GetGeneralSettingMgr() const { return GeneralSettingMgr::GetInstance(); }
FTPInfoMgr* solvaneApp::GetFTPInfoMgr() const { return FTPInfoMgr::GetInstance(); }
ShortCutSetMgr* solvaneApp::GetShortCutSetMgr() const { return ShortCutSetMgr::GetInstance(); }
AnnotationSetMgr* solvaneApp::GetAnnotationSetMgr() const { return AnnotationSetMgr::GetInstance(); }

// Geometry helpers. The conversions read the loaded study's grid from the
// one application object, whichever object they are called on.

Vec3 solvaneApp::WorldToVoxel(Vec3 p) const
{
    // Falls back on this object's own grid while no application is set.
    const VolumeInfo& vi = GetApp() ? GetApp()->m_volumeInfo : m_volumeInfo;
    // Needs a non-zero extent on each axis. With 16 cm over 400 voxels, x = 4 gives 4 / 16 * 400 =
    // 100. The result is neither rounded nor clamped, so points outside the volume give
    // coordinates outside the grid.
    return Vec3(p.x / vi.extent[0] * float(vi.dims[0]), p.y / vi.extent[1] * float(vi.dims[1]),
                p.z / vi.extent[2] * float(vi.dims[2]));
}

Vec3 solvaneApp::VoxelToWorld(Vec3 v) const
{
    const VolumeInfo& vi = GetApp() ? GetApp()->m_volumeInfo : m_volumeInfo;
    // The inverse of WorldToVoxel, needing non-zero dims: voxel 100 of 400 over 16 cm gives 4.
    return Vec3(vi.extent[0] * (v.x / float(vi.dims[0])), vi.extent[1] * (v.y / float(vi.dims[1])),
                vi.extent[2] * (v.z / float(vi.dims[2])));
}

// Ignores z: (0, 0, 5) and (3, 4, 9) are 5 apart.
float solvaneApp::GetDistance2D(const Vec3& a, const Vec3& b) const
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

float solvaneApp::GetDistance3D(const Vec3& a, const Vec3& b) const
{
    return gfx::Vec3Length(b - a);
}

Vec3 solvaneApp::RotatePointAroundAxis(const Vec3& axis, const Vec3& center, Vec3 point,
                                       float angleDegrees) const
{
    // The axis gives only a direction; subtracting center first and adding it back makes the
    // rotation axis pass through center instead of the origin.
    const Matrix r = gfx::MatrixRotationAxis(axis, angleDegrees * kDegToRad);
    return center + gfx::Vec3TransformCoord(point - center, r);
}

Vec3 solvaneApp::TransformPointAroundCenter(const Vec3&, const Vec3& center, Vec3 point,
                                            const Matrix& m) const
{
    return center + gfx::Vec3TransformCoord(point - center, m);
}

// The offset is added after the matrix is applied, so the matrix does not turn or scale it.
Vec3 solvaneApp::TransformPointAndOffset(const Matrix& m, const Vec3& offset, const Vec3& point) const
{
    return gfx::Vec3TransformCoord(point, m) + offset;
}

float solvaneApp::ComputeFitScale(float scale, const float rect[4], int width, int height) const
{
    // Spans are cut to whole numbers and must not be zero; the x sides may come in either order,
    // but rect[3] must be greater than rect[1].
    const int spanX = int(std::fabs(rect[2] - rect[0]));
    const int spanY = int(rect[3] - rect[1]);
    const float fx = float(width) / float(spanX);
    const float fy = float(height) / float(spanY);
    // The tighter axis decides: a 200 by 100 rect in an 800 by 600 area gives factors 4 and 6, so
    // a scale of 1 becomes 0.25.
    return scale / std::min(fx, fy);
}
