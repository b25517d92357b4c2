// The project text file and the host's interworking path file.
#include "solvaneApp.h"

#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/FileTokenizer.h"
#include "solvaneViewer.h"
#include "Utils/FileRead.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Numbers in the C locale whatever the user's: the file is comma-separated.
void putFloat(QByteArray& out, float v)
{
    // Six decimals and no exponent: 1.5 becomes "1.500000,", and anything nearer to zero than half
    // a millionth is stored as 0.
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

// Builds the whole text in memory as four records, host flag, study path, nerves and implants,
// each with its key first, then writes it in one call. LoadProjectData finds values by their
// position, so a change of order or number here needs the same change there.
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
    // For two nerves of 1 and 2 points the record reads "Nerve,2,1,", six numbers, "2,", twelve
    // numbers: 1 + 1 + 6 + 1 + 12 = 21 fields after the key.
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
            // The volume point comes first and the panorama point after it, six fields a point, as
            // kFieldsPerPoint and the reading loop expect.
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

namespace {

// One line's comma-separated fields; a field may be quoted with double
// quotes, and empty fields are kept, so that each field stays in its place.
QList<QByteArray> splitFields(const QByteArray& line)
{
    QList<QByteArray> fields;
    QByteArray field;
    bool quoted = false;
    for (const char c : line) {
        // A quote mark only switches the state and is itself dropped: "a,b",c gives the two fields
        // a,b and c.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            fields.append(field);
            field.clear();
        } else
            field.append(c);
    }
    // The text after the last comma is a field too, even when empty, so the list is never empty
    // and takeFirst in LoadProjectData has a key to take.
    fields.append(field);
    return fields;
}

// Reads the fields of one record in order; any misread sticks.
class FieldReader
{
public:
    explicit FieldReader(QList<QByteArray> fields) : m_fields(std::move(fields))
    {
        // Every value is followed by a comma: the last field is empty.
        if (!m_fields.isEmpty() && m_fields.last().trimmed().isEmpty())
            m_fields.removeLast();
    }
    int Remaining() const { return m_fields.size() - m_next; }
    bool Ok() const { return m_ok; }
    QByteArray Text()
    {
        // Reading past the end returns empty text and clears m_ok, so Int and Float, which read
        // through here, fail on a short record as well.
        if (m_next >= m_fields.size()) {
            m_ok = false;
            return QByteArray();
        }
        return m_fields[m_next++];
    }
    int Int(int lowest, int highest)
    {
        bool ok = false;
        const int v = Text().trimmed().toInt(&ok);
        // A number outside the range is still returned, with m_ok cleared; a caller must ask Ok()
        // before it uses the value.
        if (!ok || v < lowest || v > highest)
            m_ok = false;
        return ok ? v : 0;
    }
    float Float()
    {
        bool ok = false;
        const double v = Text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
            m_ok = false;
        return ok ? float(v) : 0.0f;
    }
    gfx::Vec3 Point()
    {
        // Separate declarators are read from left to right; as arguments of the Vec3 call the
        // three reads could run in any order and mix up the coordinates.
        const float x = Float(), y = Float(), z = Float();
        return gfx::Vec3(x, y, z);
    }

private:
    QList<QByteArray> m_fields;
    int m_next = 0;
    bool m_ok = true;
};

constexpr int kFieldsPerPoint = 6;
// Index, place point, 4 x 4 rotation, eight texts and the jaw: 29 fields, the number
// SaveProjectData writes for an implant.
constexpr int kFieldsPerImplant = 1 + 3 + 16 + 8 + 1;

} // namespace

// Parses everything into a local ProjectTextData and moves it to data only at the end, so a
// failure returns false with the caller's data as it was. Nothing of the application itself is
// changed here.
bool solvaneApp::LoadProjectData(const QString& path, ProjectTextData& data) const
{
    QFile file;
    QString why;
    if (!solvane::OpenForReading(file, path, &why)) {
        qWarning().noquote() << "Project text file cannot be opened:" << path << why;
        return false;
    }
    if (file.size() > kMaxProjectTextBytes) {
        qWarning().noquote() << "Project text file is too large to be a plan:" << path << file.size() << "bytes";
        return false;
    }
    QByteArray text;
    if (!solvane::ReadAtMost(file, kMaxProjectTextBytes, &text, &why)) {
        qWarning().noquote() << "Project text file cannot be read:" << path << why;
        return false;
    }

    QHash<QByteArray, QList<QByteArray>> records;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QList<QByteArray> fields = splitFields(line);
        // Upper case makes the written "Nerve" and "Implant" match the keys "NERVE" and "IMPLANT"
        // asked for below.
        const QByteArray key = fields.takeFirst().trimmed().toUpper();
        if (records.contains(key)) {
            qWarning().noquote() << "Project text file holds a record twice:" << path << key;
            return false;
        }
        records.insert(key, fields);
    }
    const auto fail = [&path](const char* what) {
        qWarning().noquote() << "Project text file is not a plan:" << path << what;
        return false;
    };
    for (const char* key : {"USE_ORVISTO", "FILEPATH", "NERVE", "IMPLANT"})
        if (!records.contains(key))
            return fail(key);

    ProjectTextData read;
    {
        FieldReader r(records.value("USE_ORVISTO"));
        read.interlocked = r.Int(0, 1) != 0;
        if (!r.Ok() || r.Remaining() != 0)
            return fail("host line");
    }
    {
        // The path is written unquoted: commas of its own split it.
        QList<QByteArray> fields = records.value("FILEPATH");
        // The comma after the path leaves one empty field to drop: "FILEPATH,C:/a,b," splits into
        // C:/a, b and an empty one, and the join gives C:/a,b again.
        if (!fields.isEmpty() && fields.last().isEmpty())
            fields.removeLast();
        read.studyPath = QString::fromUtf8(fields.join(','));
    }
    {
        FieldReader r(records.value("NERVE"));
        // Each nerve takes at least its own count field, so a count above the fields left cannot
        // be true; the bound keeps a false number from driving the loop.
        const int count = r.Int(0, r.Remaining());
        for (int i = 0; r.Ok() && i < count; ++i) {
            // Remaining() is asked before the count is read and so includes it: with two points in
            // the last nerve 13 fields are left, and 13 / 6 gives 2.
            const int points = r.Int(0, r.Remaining() / kFieldsPerPoint);
            ProjectTextData::Nerve nerve;
            for (int j = 0; r.Ok() && j < points; ++j) {
                nerve.volumePoints.push_back(r.Point());
                nerve.panoramaPoints.push_back(r.Point());
            }
            read.nerves.push_back(std::move(nerve));
        }
        if (!r.Ok() || r.Remaining() != 0)
            return fail("nerve line");
    }
    {
        FieldReader r(records.value("IMPLANT"));
        // With two implants 1 + 2 * 29 = 59 fields are left before the count is read, and 59 / 29
        // allows 2.
        const int count = r.Int(0, r.Remaining() / kFieldsPerImplant);
        for (int i = 0; r.Ok() && i < count; ++i) {
            ProjectTextData::Implant implant;
            implant.index = r.Int(0, count - 1);
            implant.placePoint = r.Point();
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                    implant.rotation.m[row][col] = r.Float();
            for (QString& t : implant.texts)
                t = QString::fromUtf8(r.Text());
            implant.upperJaw = r.Int(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            read.implants.push_back(std::move(implant));
        }
        if (!r.Ok() || r.Remaining() != 0)
            return fail("implant line");
    }
    data = std::move(read);
    return true;
}

QString solvaneApp::InterworkingFilePath()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("InterworkingFolderPath.txt"));
}

// True means that the file was read, not that it names a study: m_strInterworkStudyPath changes
// only where a FILEPATH token is met, so the caller tests the path as well.
bool solvaneApp::ReadInterworkingFilePath(const QString& path)
{
    // The host writes one line naming one study.
    constexpr qint64 kMaxBytes = 64 * 1024;
    QByteArray bytes;
    QString why;
    if (!solvane::ReadWholeFile(path, &bytes, kMaxBytes, &why)) {
        // No file is the usual case: the viewer was started without the host.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            qWarning().noquote() << "The interworking path file cannot be read:" << path << why;
        return false;
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly | QIODevice::Text);

    FileTokenizer tokenizer;
    tokenizer.ClearQuotePairs();
    tokenizer.ClearTerminators();
    tokenizer.ClearSeparators();
    tokenizer.AddQuotePair('"', '"');
    tokenizer.AddSeparator(',');

    char line[4096];
    while (!file.atEnd()) {
        // The tokenizer gets the whole buffer and not the length of the line, so bytes left from a
        // longer line before must be cleared.
        std::memset(line, 0, sizeof line);
        if (file.readLine(line, sizeof line) < 0)
            break;
        tokenizer.SetBuffer(line, int(sizeof line));
        int length = 0;
        while (const char* token = tokenizer.GetToken(&length)) {
            if (qstricmp(token, "FILEPATH") != 0)
                continue;
            // The token after the key is the path; with none the path is set empty and the rest of
            // the line is left. A later FILEPATH line overrides an earlier one.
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
    return LoadStudyPath(m_strInterworkStudyPath) == 1;
}
