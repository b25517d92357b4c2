// The project text file and the host's interworking path file.
#include "solvaneApp.h"

#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/FileTokenizer.h"
#include "solvaneViewer.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cstring>

namespace {

// Numbers in the C locale whatever the user's: the file is comma-separated.
void putFloat(QByteArray& out, float v)
{
    out += QByteArray::number(double(v), 'f', 6);
    out += ',';
}

void putInt(QByteArray& out, int v)
{
    out += QByteArray::number(v);
    out += ',';
}

void putText(QByteArray& out, const QString& s)
{
    out += s.toUtf8();
    out += ',';
}

const char kLineEnd[] = "\r\n";

} // namespace

bool solvaneApp::SaveProjectData(const QString& path)
{
    const bool interlocked = g_pViewer && g_pViewer->GetInterlockMngr()->IsInterlocked();

    QByteArray out;
    putText(out, QStringLiteral("USE_ORVISTO"));
    putInt(out, interlocked ? 1 : 0);
    out += kLineEnd;

    putText(out, QStringLiteral("FILEPATH"));
    putText(out, m_strStudyPath);
    out += kLineEnd;

    putText(out, QStringLiteral("Nerve"));
    putInt(out, int(m_vecNerves.size()));
    for (const NerveCanal& nerve : m_vecNerves) {
        const size_t count = nerve.m_controlPoints.size();
        putInt(out, int(count));
        for (size_t j = 0; j < count; ++j) {
            const gfx::Vec3& v = nerve.m_controlPoints[j].m_vPos;
            // The panorama list runs in step; a shorter one writes zeros
            // rather than reading past its end.
            const gfx::Vec3 p =
                j < nerve.m_panoControlPoints.size() ? nerve.m_panoControlPoints[j].m_vPos : gfx::Vec3();
            for (float f : {v.x, v.y, v.z, p.x, p.y, p.z})
                putFloat(out, f);
        }
    }
    out += kLineEnd;

    putText(out, QStringLiteral("Implant"));
    putInt(out, int(m_vecFixtures.size()));
    for (size_t i = 0; i < m_vecFixtures.size(); ++i) {
        const FixtureObject& f = m_vecFixtures[i];
        putInt(out, int(i));
        for (float v : {f.m_vPlacePoint.x, f.m_vPlacePoint.y, f.m_vPlacePoint.z})
            putFloat(out, v);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                putFloat(out, f.m_matRotation.m[r][c]);
        const FixtureInfo& info = f.m_info;
        for (const QString* s : {&info.m_strID, &info.m_strToothNumber, &info.m_strProduct, &info.m_strModel,
                                 &info.m_strPlatform, &info.m_strBody, &info.m_strLength, &info.m_strFilePath})
            putText(out, *s);
        putText(out, QString::number(f.m_bUpperJaw));
    }

    QString reason;
    if (!solvane::SaveWholeFile(path, out, &reason)) {
        qWarning().noquote() << "Project text file not saved:" << reason;
        return false;
    }
    return true;
}

QString solvaneApp::InterworkingFilePath()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("InterworkingFolderPath.txt"));
}

bool solvaneApp::ReadInterworkingFilePath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    FileTokenizer tokenizer;
    tokenizer.ClearQuotePairs();
    tokenizer.ClearTerminators();
    tokenizer.ClearSeparators();
    tokenizer.AddQuotePair('"', '"');
    tokenizer.AddSeparator(',');

    char line[4096];
    while (!file.atEnd()) {
        std::memset(line, 0, sizeof line);
        if (file.readLine(line, sizeof line) < 0)
            break;
        tokenizer.SetBuffer(line, int(sizeof line));
        int length = 0;
        while (const char* token = tokenizer.GetToken(&length)) {
            if (qstricmp(token, "FILEPATH") != 0)
                continue;
            const char* value = tokenizer.GetToken(&length);
            QString studyPath = value ? QString::fromUtf8(value, length) : QString();
            // A line without a closing comma leaves its line end on the path.
            while (studyPath.endsWith('\n') || studyPath.endsWith('\r'))
                studyPath.chop(1);
            m_strInterworkStudyPath = studyPath;
            if (!value)
                break;
        }
    }
    return true;
}

bool solvaneApp::LoadStudyFromInterworkingFile()
{
    if (!ReadInterworkingFilePath(InterworkingFilePath()) || m_strInterworkStudyPath.isEmpty())
        return false;
    return LoadStudyPath(m_strInterworkStudyPath) != 0;
}
