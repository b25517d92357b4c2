#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "DB/Framework/ImplantInfo.h"
#include "DB/Framework/ImplantObject.h"
#include "DicomDictionary.h"
#include "Utils/DicomReaderHost.h"
#include "Views/Measure/MeasurementRecord.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "platform/gfx/Math.h"

class QProgressDialog;
class QWidget;
class PanoramaManager;
class PanoramaWidget;
class CrossSectionWidget;
class ViewCamera;
class ClinicInfoMgr;
class ViewSetMgr;
class CrossSliceSetMgr;
class ApplicationPathSetMgr;
class GeneralSettingMgr;
class FTPInfoMgr;
class ShortCutSetMgr;
class AnnotationSetMgr;
namespace solvane {
class Volume;
}
namespace gfx {
class Device;
class Effect;
class Font;
class Texture2D;
class VolumeTexture;
} // namespace gfx

// Geometry, rescale and ranges of the loaded volume, on the one sampled grid:
// dims are the stored volume's voxel counts, extent = spacing * dims.
struct VolumeInfo
{
    int dims[3] = {0, 0, 0};
    double rescaleIntercept = 0.0;
    double rescaleSlope = 0.0;
    float extent[3] = {0, 0, 0};   // cm
    float spacing[3] = {0, 0, 0};  // cm between sampled voxels
    float voxelSize[3] = {0, 0, 0};
    float sliceDistance = 0.0f;
    int orientationFlag = 0;
    int valueMin = 0, valueMax = 0;       // value range of the volume shaders
    int m_nMinVoxel = 0, m_nMaxVoxel = 0; // lowest and highest value in the volume texture

    // Geometry, orientation and value range go; rescale, voxel size and the
    // texture's window range stay.
    void Clear();
};

// Patient and study texts of the loaded study; "NULL" where the study has none.
struct StudyInfo
{
    QString studyDate, modality, patientName, patientId, birthDate, age, sex, kvp, seriesNumber,
        tubeCurrent;
    StudyInfo() { Reset(); }
    void Reset();
    QString& Field(StudyText field);
    const QString& Field(StudyText field) const { return const_cast<StudyInfo*>(this)->Field(field); }
    // The text to show: empty where the study lacks the value ("NULL", a
    // blank, or the zero some devices write for unknown: 0 kVp, 0 mA, "000Y").
    QString Shown(StudyText field) const;
};

// Header record of the built-in DICOM element reader.
struct DicomHeaderRecord
{
    unsigned short group = 0;
    unsigned short element = 0;
    char tagText[64] = {};
    char vrText[64] = {};
    char nameText[64] = {};
    int valueCount = 0;
    int valueLength = -1;
    char valueText[1024] = {};
    int valueOffset = 0;
    void Clear();
};

// What a project text file holds, as read back: the host flag, the study
// path (text only; nothing is opened from it), each nerve's control points
// in volume and panorama space, and each fixture's record.
struct ProjectTextData
{
    struct Nerve
    {
        std::vector<gfx::Vec3> volumePoints;
        std::vector<gfx::Vec3> panoramaPoints;
    };
    struct Implant
    {
        int index = 0;
        gfx::Vec3 placePoint;
        gfx::Matrix rotation;
        // ID, tooth number, product, model, platform, body, length, model path.
        QString texts[8];
        int upperJaw = 0;
    };
    bool interlocked = false;
    QString studyPath;
    std::vector<Nerve> nerves;
    std::vector<Implant> implants;
};

// One nerve canal: control points, spline samples and the tube around them,
// in volume space and in panorama-view space.
struct NerveCanal
{
    std::vector<NervePoint> m_controlPoints;
    std::vector<gfx::Vec3> m_samples;
    std::vector<TubeVertex> m_tube;
    int m_nTubeVertexCount = 0;
    std::vector<NervePoint> m_panoControlPoints;
    std::vector<gfx::Vec3> m_panoSamples;
    std::vector<TubeVertex> m_panoTube;
    int m_nPanoTubeVertexCount = 0;
    float m_fRadius = 0.1f;
    int m_bSelected = 0;
    int m_nSamplesPerSegment = 80;
    void Reset() { *this = NerveCanal(); }
};

struct NerveHistoryEntry
{
    int nerve = 0;
    int point = 0;
    gfx::Vec3 m_vVolumePos; // swapped with the point's own on undo and redo
    gfx::Vec3 m_vPanoPos;
    long long stamp = 0; // when the move was made (EditClock)
    long long undoneAt = 0; // EditClock::Last() when it was undone
};

// A three-button overlay of the implant and panorama views.
struct OverlayButtonSet
{
    gfx::Texture2D* textures[6] = {};
    gfx::Vec3 positions[3];
    int hover[3] = {};
    int on[3] = {};
};

// The 64 resource slots: 0-19 transfer-function textures, 20-39 a second
// texture set, 60 the general effect, 61 the volume effect, 62 and 63 fonts.
class ResourceTable
{
public:
    enum { Count = 64, GeneralEffect = 60, VolumeEffect = 61, LargeFont = 62, SmallFont = 63 };
    ResourceTable();
    ~ResourceTable();
    gfx::Texture2D* texture(int slot) const;
    void setTexture(int slot, std::unique_ptr<gfx::Texture2D> texture);
    gfx::Effect* effect(int slot) const;
    void setEffect(int slot, std::unique_ptr<gfx::Effect> effect);
    gfx::Font* font(int slot) const;
    void setFont(int slot, std::unique_ptr<gfx::Font> font);
    void release(int slot);

private:
    std::array<std::unique_ptr<gfx::Texture2D>, Count> m_textures;
    std::array<std::unique_ptr<gfx::Effect>, Count> m_effects;
    std::array<std::unique_ptr<gfx::Font>, Count> m_fonts;
};

struct VolumeRayCache;

// The state of one run: device and resources, study geometry and texts,
// renderers and cameras, placed implants and nerves, catalogue, and the
// values panels hand to each other. One instance, reached through GetApp.
class solvaneApp : public QObject, public DicomReaderHost
{
    // Its texts are translated under its own name (QObject's tr would look
    // them up under "QObject").
    Q_DECLARE_TR_FUNCTIONS(solvaneApp)
public:
    solvaneApp();
    ~solvaneApp() override;
    solvaneApp(const solvaneApp&) = delete;
    solvaneApp& operator=(const solvaneApp&) = delete;

    // Device, effects and fonts.
    bool InitDirect3D(QWidget* mainWindow);
    bool CreateVolumeObjects();
    void ReleaseDirect3D();
    void RecoverLostDevice();

    // Update check.
    bool GetVersionInfo(bool interlocked);
    bool GetServerVerFile(const QString& url, const QString& folder);
    int GetInstalledVersion();
    // The installed revision, compiled into the program.
    static int InstalledRevision();

    // Geometry helpers on the loaded study's grid.
    gfx::Vec3 WorldToVoxel(gfx::Vec3 p) const;
    gfx::Vec3 VoxelToWorld(gfx::Vec3 v) const;
    float GetDistance2D(const gfx::Vec3& a, const gfx::Vec3& b) const;
    float GetDistance3D(const gfx::Vec3& a, const gfx::Vec3& b) const;
    gfx::Vec3 RotatePointAroundAxis(const gfx::Vec3& axis, const gfx::Vec3& center, gfx::Vec3 point,
                                    float angleDegrees) const;
    gfx::Vec3 TransformPointAroundCenter(const gfx::Vec3& unused, const gfx::Vec3& center,
                                         gfx::Vec3 point, const gfx::Matrix& m) const;
    gfx::Vec3 TransformPointAndOffset(const gfx::Matrix& m, const gfx::Vec3& offset,
                                      const gfx::Vec3& point) const;
    float ComputeFitScale(float scale, const float rect[4], int width, int height) const;

    // Study opening, loading and closing.
    bool OpenDicomFile(int mode);
    // Starts reading the study at path on other threads while the program
    // sets itself up; LoadStudyPath of the same path takes that read over.
    // The read waits for the device's video memory where it needs it.
    void StartStudyRead(const QString& path);
    // A read begun for path has ended (whatever its outcome): taking it over waits for nothing.
    bool StartedReadEnded(const QString& path) const;
    // 1: loaded; 0: not (told); -1: the user kept the open study and its report page.
    int LoadStudyPath(const QString& path);
    // keepReportPage: the same study opens again (a crop, the same folder).
    void CloseStudy(bool keepReportPage = false);
    // Every undo history starts afresh, as a study or a project is opened:
    // the panorama's placement and canal-drawing steps (pano may be null),
    // the curve's and the canal moves'; and the edit clock moves on, so
    // nothing undone before can be redone after.
    void StartEditHistoriesAfresh(PanoramaManager* pano);
    void SaveLastPath(const QString& path);
    void LoadLastPath();
    bool LoadDicomFiles(bool defaultCurve);
    // The load after the reader holds the new study: renderers, texture,
    // catalogue and presets. failure (may be null) names the study and why
    // it could not be shown.
    bool FinishStudyLoad(QProgressDialog* progress, bool defaultCurve, QString* failure = nullptr);
    void InitVolumeRanges();
    void ResetViewZoom();
    void ApplyViewPresets();
    void ApplyCrossSliceSettings();
    // What a study's load does to the panorama and cross-section work
    // spaces, for one built while the study is open; nothing without one.
    // panelsForStudy: its tool panels are already as the load leaves them,
    // built anew for the open study (RebuildPanoramaPanelsPart) since the
    // panel was made, or made with the panel while the study was open and
    // nothing was pressed since.
    void BringPanoramaToStudy(bool panelsForStudy = false);
    // The default tool panels the panorama panel gets before a study comes
    // in, built anew in three parts (0, 1, 2), in that order.
    static void RebuildPanoramaPanelsPart(PanoramaWidget* panel, int part);
    void BringCrossSectionToStudy();
    // Running out of memory gives solvane::TextureNoMemory.
    long Buildup3DVolumeTexture(QProgressDialog* progress);
    long BuildAuxVolumeTexture();
    void ResetVolumeSculpture();

    // Catalogue and placed implants.
    int LoadFixtureCatalog();
    int LoadAbutmentCatalog();
    int LoadCrownCatalog();
    // The three loads of a study load, with one message for what they share
    // (a rebuilt or unusable catalogue) instead of one each.
    void LoadImplantCatalogs();
    bool FindFixtureInCatalog(FixtureObject& target, FixtureInfo wanted);
    bool FindAbutmentInCatalog(AbutmentObject& target, AbutmentInfo wanted);
    bool FindCrownInCatalog(CrownObject& target, QString id);
    bool LoadFixtureStl(const QString& path, std::vector<MeshVertex>& vertices, QString* why = nullptr);
    bool LoadAbutmentStl(const QString& path, std::vector<MeshVertex>& vertices, QString* why = nullptr);
    bool LoadCrownStl(const QString& path, std::vector<MeshVertex>& vertices, QString* why = nullptr);
    bool AddFixture(FixtureInfo chosen);
    bool AddAbutment(AbutmentInfo chosen);
    bool AddCrown(CrownInfo chosen);
    // The map mesh, "Data/Map.stl" in the base folder, into m_vecMapVertices;
    // a missing or damaged file leaves the list empty.
    void LoadMapMesh();

    // Project text file and the host's interworking path file.
    bool SaveProjectData(const QString& path);
    // Reads a project text file back into data; false, leaving data alone,
    // when the file is missing, larger than kMaxProjectTextBytes, or any
    // record is missing, malformed or disagrees with its own counts.
    bool LoadProjectData(const QString& path, ProjectTextData& data) const;
    static constexpr qint64 kMaxProjectTextBytes = 8 * 1024 * 1024;
    bool ReadInterworkingFilePath(const QString& path);
    bool LoadStudyFromInterworkingFile();
    // Where the host program keeps its interworking path file.
    static QString InterworkingFilePath();

    // Resources and settings groups.
    gfx::Texture2D* GetTFTexture(int i) const { return m_pResources.texture(i); }
    gfx::Texture2D* GetAuxTFTexture(int i) const { return m_pResources.texture(20 + i); }
    gfx::Texture2D* GetResourceSlot40(int i) const { return m_pResources.texture(40 + i); }
    ClinicInfoMgr* GetClinicInfoMgr() const;
    ViewSetMgr* GetViewSetMgr() const;
    CrossSliceSetMgr* GetCrossSliceSetMgr() const;
    ApplicationPathSetMgr* GetApplicationPathSetMgr() const;
    GeneralSettingMgr* GetGeneralSettingMgr() const;
    FTPInfoMgr* GetFTPInfoMgr() const;
    ShortCutSetMgr* GetShortCutSetMgr() const;
    AnnotationSetMgr* GetAnnotationSetMgr() const;

    // What the DICOM reader reads from and writes to the application.
    bool HalfResolution() const override { return m_bHalfResolution != 0; }
    bool QuarterResolution() const override { return m_bQuarterResolution != 0; }
    bool CropEnabled() const override { return m_bCropEnabled != 0; }
    std::array<float, 6> CropPercent() const override;
    unsigned VideoMemoryMB() const override { return m_nVideoMemoryMB; }
    void SetRescale(double slope, double intercept) override;
    void SetSampleStep(int step) override { m_nSampleStep = step; }
    void SetSampledDims(int x, int y, int z) override;
    void SetStudyText(StudyText field, const QString& text) override;
    void SetVolumeCropped(bool cropped) override;

    // Device.
    std::unique_ptr<gfx::Device> m_pDevice;
    QWidget* m_hMainWnd = nullptr;
    // Folder of the two effect files; empty: beside the executable.
    QString m_strEffectFolder;
    // Effect sources as read at start-up; a device recovery compiles these
    // again, so a file removed meanwhile cannot end the session.
    QByteArray m_volumeEffectSource;
    QByteArray m_generalEffectSource;

    // Work space and view state.
    int m_nWorkspace = 1;
    int m_bImplantMode = 0;
    int m_nFullScreenView = 0; // full-screen code of the maximised view, 0 for none
    int m_nActiveView = 0;
    int m_bStudyLoaded = 0;
    int m_bTFDialogOpen = 0;
    int m_nSampleStep = 1;

    // Volume geometry and study.
    VolumeInfo m_volumeInfo;
    DicomHeaderRecord m_dicomHeader;
    DicomDictionary m_dicomDictionary;
    // Built-in DICOM reader (Utils/DicomParserHeaders.cpp): element reader,
    // folder scan, header pass and the JPEG-lossless hand-over.
    struct DicomPreamble
    {
        unsigned char bytes[132];
    };
    DicomHeaderRecord ReadElement(class BinaryFile& file);
    QString FormatTag(unsigned short group, unsigned short element) const;
    QString ReadVR(unsigned short group, unsigned short element, const QString& tagText, class BinaryFile& file);
    QString GetElementName(unsigned short group, unsigned short element, const QString& tagText) const;
    static void SwapBytes(unsigned short* value, int byteOrder);
    static void SwapBytes(unsigned int* value, int byteOrder);
    static void SwapBytes(unsigned long long* value, int byteOrder);
    int ScanDcmFiles(const QString& path) const;
    QStringList ScanFolder() const;
    int ReadHeaders(const QString& path);
    void FillStudyInfo();
    // The series of the folder holding path (or of path, a folder): count,
    // one header pass per file in order, each file's top-level records.
    int ReadSeriesHeaders(const QString& path);
    int ReadJpegLossless(const QString& path);
    void CreateDecompressFolder();
    void RunDecompressor(const QString& inputPath, int number);
    DicomPreamble m_dicomPreamble = {};
    unsigned m_nReadOffset = 0;
    int m_bMetaGroup = 0;
    char m_szTransferSyntax[64] = {};
    int m_nVRMode = 1;
    int m_nByteOrder = 1;
    QString m_strCurrentPath;
    int m_nFileCount = 0;
    int m_nFileIndex = 0;
    std::vector<std::vector<DicomHeaderRecord>> m_pFileRecords;
    int m_nSizeClass = 1;
    float m_fPrevSliceZ = 0.0f;
    float m_fLastSliceZ = 0.0f;
    float m_fSliceCountScale = 1.0f;
    QString m_strDicomError; // why the last header pass refused its file
    std::shared_ptr<class DicomElementParser> m_pElementParser;
    int m_nTFPreset = 0;
    int m_nTF2DPreset = 8;
    QString m_strStudyPath;
    QString m_strInterworkStudyPath;
    QString m_strLastPath;
    char m_bInterlocked = 0;
    int m_nSliceCount = 0;
    gfx::Vec3 m_mprPlaneQuads[8][4];
    float m_fRange[2] = {0, 0};
    float m_fCutRange[2] = {0, 0};
    float m_fPresetLevels[7] = {};
    std::unique_ptr<gfx::VolumeTexture> m_pVolumeTexture;
    std::unique_ptr<gfx::VolumeTexture> m_pSculptTexture;
    ResourceTable m_pResources;
    float m_fCropPercent[6] = {0, 99, 0, 99, 0, 99};
    solvane::Volume* m_pVolume[2] = {nullptr, nullptr};
    ViewCamera* m_pCamera[2] = {nullptr, nullptr};

    // Placed parts, nerves, catalogue.
    std::vector<FixtureObject> m_vecFixtures;
    std::vector<AbutmentObject> m_vecAbutments;
    std::vector<CrownObject> m_vecCrowns;
    int m_nSelectedFixture = -1;
    std::vector<MeshVertex> m_vecMapVertices;
    std::vector<NerveCanal> m_vecNerves;
    NerveCanal m_curNerve;
    StudyInfo m_studyInfo;
    std::vector<NerveHistoryEntry> m_vecNerveHistory;
    int m_nNerveHistoryCursor = 0; // entries of the nerve history that are done
    std::vector<CurveUndoEntry> m_vecCurveHistory;
    std::vector<FixtureInfo> m_vecFixtureCatalog;
    std::vector<AbutmentInfo> m_vecAbutmentCatalog;
    std::vector<CrownInfo> m_vecCrownCatalog;
    FixtureInfo m_curFixtureInfo;
    AbutmentInfo m_curAbutmentInfo;
    // The add-fixture dialog's last placed choice: company, product, platform,
    // body or angle, length.
    int m_fixtureComboIndex[5] = {0, 0, 0, 0, 0};
    int m_abutmentComboIndex[5] = {0, 0, 0, 0, 0};
    CrownInfo m_curCrownInfo;
    gfx::Vec3 m_fixtureBox[8];
    gfx::Vec3 m_abutmentBox[8];
    gfx::Vec3 m_crownBox[8];

    // Panel state and interaction flags.
    int m_bSculptActive = 0;
    int m_bToolActive = 0;
    int m_bZoomDragging = 0;
    unsigned m_nVideoMemoryMB = 0;
    int m_bCropEnabled = 0;
    int m_nCrownCombo = 0;
    int m_nCurveCombo[3] = {0, 0, 0};
    int m_nNerveThickness = 2;
    int m_nSliceThickness = 0;
    int m_nFixtureCombo[5] = {0, 0, 0, 0, 0};
    int m_nAbutmentCombo[5] = {0, 0, 0, 0, 0};
    int m_nLastFrameMsec = 0;
    float m_fBrightness = 0.0f;
    float m_fContrast = 1.0f;
    OverlayButtonSet m_overlayButtons;
    char m_bHalfResolution = 0;
    char m_bQuarterResolution = 0;
    int m_nServerRevision = 0;
    QString m_strExecutablePath;
    // Base URL of the update server (a deployment setting); empty: no check.
    QString m_strUpdateServer;
    int m_bBurnToCd = 0;
    // The program the portable export hands its folder to for burning; empty: none set.
    QString m_strBurnCdProgram;
    // The last read was cropped; the crop dialog shows it.
    int m_bVolumeCropped = 0;
    // What the lit volume renderer keeps between frames (coarse value grid, depth copy).
    std::shared_ptr<VolumeRayCache> m_pVolumeRayCache;
    // A loaded plan's implants until the implant arrangement is first shown:
    // the catalogue choosers change no part meanwhile.
    bool m_bImplantsRestored = false;
    // Three markers in window pixels, y counted from the bottom of the view;
    // a left press on one in the tangent view switches it.
    std::array<gfx::Vec3, 3> m_vecMarkerPos{};
    std::array<unsigned char, 3> m_bMarkerOn{};

private:
    // The parts of the load's steps that belong to one work space.
    void ResetPanoramaZoom(PanoramaWidget* pano);
    void ResetCrossSectionZoom(CrossSectionWidget* cross);
    void ApplyPanoramaPresets(PanoramaWidget* pano);
    void ApplyPanoramaSliceSettings(PanoramaWidget* pano);
    // The read StartStudyRead began; a read not taken over is stopped.
    struct StartedRead;
    struct StartedReadDeleter
    {
        void operator()(StartedRead* read) const;
    };
    std::unique_ptr<StartedRead, StartedReadDeleter> m_pStartedRead;
    // The read begun for path, finished, when it read with today's choices;
    // null otherwise (and the read is dropped).
    std::unique_ptr<StartedRead, StartedReadDeleter> TakeStartedRead(const QString& path, QProgressDialog* progress);
    // The device's video memory is known (or will never be): a started read goes on.
    void TellStartedReadVideoMemory();
};

// The one application object; null before main creates it and after it is deleted.
solvaneApp* GetApp();
void SetApp(solvaneApp* app);
