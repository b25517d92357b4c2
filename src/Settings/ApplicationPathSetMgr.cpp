/*
 * Turns configured folder entries into paths, with defaults below the program's base folder.
 * Construction fixes the base folder, loads the entries, then writes them back with empty ones
 * filled in. The members keep the configured text: the folder getters pass it through Resolve at
 * each call, while SaveXML uses ToSave, so the fallback for a missing folder does not overwrite
 * the user's choice.
 */
#include "Settings/ApplicationPathSetMgr.h"

#include "Utils/BaseFolder.h"

namespace {
// Relative to the base folder, and joined to it by Resolve and ToSave.
const QString kProjectDefault = QStringLiteral("ProjectFiles");
const QString kDBDefault = QStringLiteral("Data/Implant");
const QString kCaptureDefault = QStringLiteral("Capture-Data");
const QString kReportDefault = QStringLiteral("Report-Data");
const QString kGalleryFilesDefault = QStringLiteral("Gallery-Data");
const QString kGalleryProgramDefault = QStringLiteral("App/Gallery/bin/solvaneGallery");
const QString kHostExchangeDefault = QStringLiteral("Captured");
// Debian's dcmtk decompressor, looked up on the PATH.
const QString kDecompressorDefault = QStringLiteral("dcmdjpeg");
} // namespace

ApplicationPathSetMgr::ApplicationPathSetMgr(MainXMLConfigManager* config) : XMLMgr(config)
{
    // The base folder comes first because SaveXML reaches it through ToSave. Loading has to come
    // before saving, or the cleared members would put defaults over the configured entries.
    InitBasePath();
    LoadXML();
    SaveXML();
    m_pConfig->SaveConfigFile();
}

ApplicationPathSetMgr::~ApplicationPathSetMgr() = default;

ApplicationPathSetMgr* ApplicationPathSetMgr::GetInstance()
{
    static ApplicationPathSetMgr instance;
    return &instance;
}

void ApplicationPathSetMgr::InitBasePath()
{
    m_pBaseDir = std::make_unique<QDir>(solvane::AppBaseFolder());
    m_strBasePath = m_pBaseDir->path();
    // After a later call LoadXML must follow; until then the getters give the defaults.
    m_strProjectFilePath.clear();
    m_strDBFilePath.clear();
    m_strCaptureImagePath.clear();
    m_strReportFilePath.clear();
    m_strGalleryFilesPath.clear();
    m_strGallaryApplicationPath.clear();
    m_strHostExchangePath.clear();
    m_strDecompressorProgram.clear();
}

bool ApplicationPathSetMgr::LoadXML()
{
    m_strProjectFilePath = Value(QStringLiteral("ProjectFilePath"));
    m_strDBFilePath = Value(QStringLiteral("DBFilePath"));
    m_strCaptureImagePath = Value(QStringLiteral("CaptureImagePath"));
    m_strReportFilePath = Value(QStringLiteral("ReportFilePath"));
    m_strGalleryFilesPath = Value(QStringLiteral("GalleryFilesPath"));
    m_strGallaryApplicationPath = Value(QStringLiteral("GallaryApplicationPath"));
    m_strHostExchangePath = Value(QStringLiteral("HostExchangePath"));
    m_strDecompressorProgram = Value(QStringLiteral("DecompressorProgram"));
    return true;
}

bool ApplicationPathSetMgr::SaveXML()
{
    // AbutmentFilePath is a constant that LoadXML does not read. The decompressor bypasses ToSave
    // because a bare program name must not be joined to the base folder.
    return SetValues(
        {{QStringLiteral("ProjectFilePath"), ToSave(m_strProjectFilePath, kProjectDefault)},
         {QStringLiteral("DBFilePath"), ToSave(m_strDBFilePath, kDBDefault)},
         {QStringLiteral("CaptureImagePath"), ToSave(m_strCaptureImagePath, kCaptureDefault)},
         {QStringLiteral("ReportFilePath"), ToSave(m_strReportFilePath, kReportDefault)},
         {QStringLiteral("GalleryFilesPath"), ToSave(m_strGalleryFilesPath, kGalleryFilesDefault)},
         {QStringLiteral("GallaryApplicationPath"),
          ToSave(m_strGallaryApplicationPath, kGalleryProgramDefault)},
         {QStringLiteral("AbutmentFilePath"), GetAbutmentFilePath()},
         {QStringLiteral("HostExchangePath"), ToSave(m_strHostExchangePath, kHostExchangeDefault)},
         {QStringLiteral("DecompressorProgram"), GetDecompressorProgram()}});
}

bool ApplicationPathSetMgr::IsDirExist(const QString& path)
{
    // QDir takes an empty path as the current directory, which exists, so an empty entry has to be
    // refused first.
    return !path.isEmpty() && QDir(path).exists();
}

// With base folder /opt/viewer and nothing configured, kProjectDefault gives
// /opt/viewer/ProjectFiles. The default is returned untested, so it may name a folder that does
// not exist. The configured folder is tested at each call, so a drive mounted meanwhile is picked
// up by the next one.
QString ApplicationPathSetMgr::Resolve(const QString& configured, const QString& defaultSuffix) const
{
    if (IsDirExist(configured))
        return configured;
    return m_pBaseDir->filePath(defaultSuffix);
}

QString ApplicationPathSetMgr::ToSave(const QString& configured, const QString& defaultSuffix) const
{
    // A folder that is missing now (a drive not yet mounted) stays configured.
    return configured.isEmpty() ? m_pBaseDir->filePath(defaultSuffix) : configured;
}

QString ApplicationPathSetMgr::GetProjectFilePath() const
{
    return Resolve(m_strProjectFilePath, kProjectDefault);
}

QString ApplicationPathSetMgr::GetDBFilePath() const
{
    return Resolve(m_strDBFilePath, kDBDefault);
}

QString ApplicationPathSetMgr::GetCaptureImagePath() const
{
    return Resolve(m_strCaptureImagePath, kCaptureDefault);
}

QString ApplicationPathSetMgr::GetReportFilePath() const
{
    return Resolve(m_strReportFilePath, kReportDefault);
}

QString ApplicationPathSetMgr::GetGalleryFilesPath() const
{
    return Resolve(m_strGalleryFilesPath, kGalleryFilesDefault);
}

QString ApplicationPathSetMgr::GetGallaryApplicationPath() const
{
    // Names a program file, which never passes the folder test.
    return Resolve(m_strGallaryApplicationPath, kGalleryProgramDefault);
}

QString ApplicationPathSetMgr::GetHostExchangePath() const
{
    return Resolve(m_strHostExchangePath, kHostExchangeDefault);
}

// Not tested for existence, since a name to be looked up on the PATH is no folder that Resolve
// could check.
QString ApplicationPathSetMgr::GetDecompressorProgram() const
{
    return m_strDecompressorProgram.isEmpty() ? kDecompressorDefault : m_strDecompressorProgram;
}
