#pragma once

#include <QString>
#include <QStringList>

// The exchange with the host image-management program: its input file (the
// study's files) and its output script file. Reading the host's files comes
// with the interlock work; until then every load refuses.
class InterlockMngr
{
public:
    // True once the host's input or output file was loaded.
    bool IsInterlocked() const { return m_bInterlocked; }
    bool LoadOrvistoInputFile(const QString& path);
    bool LoadInterlockOutputFIle(const QString& path);
    // DICOM paths listed by the input file, in its order.
    const QStringList& GetDicomPathList() const { return m_dicomPaths; }

private:
    bool m_bInterlocked = false;
    QStringList m_dicomPaths;
};
