#pragma once

#include <memory>

#include <QDir>
#include <QString>

#include "Settings/XMLMgr.h"
#include "Utils/MainXMLConfigManager.h"

// Folders of the program's data. A configured folder that does not exist is
// replaced by its default for this run only; the configured text is kept.
class ApplicationPathSetMgr : public XMLMgr
{
public:
    explicit ApplicationPathSetMgr(MainXMLConfigManager* config = MainXMLConfigManager::GetInstance());
    ~ApplicationPathSetMgr() override;
    static ApplicationPathSetMgr* GetInstance();

    bool SaveXML() override;
    bool LoadXML() override;
    virtual void InitBasePath();

    QString GetProjectFilePath() const;
    QString GetDBFilePath() const;
    QString GetCaptureImagePath() const;
    QString GetReportFilePath() const;
    QString GetGalleryFilesPath() const;
    QString GetGallaryApplicationPath() const;
    QString GetAbutmentFilePath() const { return QStringLiteral("NULL"); }
    // Folder that receives the host program's exchange image and output
    // script when the host started us.
    QString GetHostExchangePath() const;
    // The JPEG-lossless decompressor: an absolute path, or a name looked up
    // on the PATH.
    QString GetDecompressorProgram() const;

    static bool IsDirExist(const QString& path);

private:
    QString Resolve(const QString& configured, const QString& defaultSuffix) const;
    QString ToSave(const QString& configured, const QString& defaultSuffix) const;

    std::unique_ptr<QDir> m_pBaseDir;
    QString m_strBasePath;
    QString m_strProjectFilePath;
    QString m_strDBFilePath;
    QString m_strCaptureImagePath;
    QString m_strReportFilePath;
    QString m_strGalleryFilesPath;
    QString m_strGallaryApplicationPath;
    QString m_strHostExchangePath;
    QString m_strDecompressorProgram;
};
