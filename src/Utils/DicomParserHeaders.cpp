// The application object's built-in DICOM reader: one element at a time, the
// header pass over a file and over a series, and the hand-over of
// JPEG-lossless files to the outside decompressor.
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcelem.h>

#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/BinaryFile.h"
#include "Utils/DicomElementParser.h"
#include "Utils/DicomRead/ReadCommon.h"
#include "Utils/DicomRead/PersonName.h"
#include "platform/sys/Process.h"
#include "solvaneApp.h"

namespace {

using Parser = DicomElementParser;

constexpr const char* kJpegLosslessSv1 = "1.2.840.10008.1.2.4.70";

Parser& TheParser(solvaneApp& app)
{
    if (!app.m_pElementParser)
        app.m_pElementParser = std::make_shared<Parser>();
    return *app.m_pElementParser;
}

void CopyText(char* field, std::size_t size, const char* text)
{
    // Cut to the field, the rest of it zero.
    std::memset(field, 0, size);
    std::memcpy(field, text, strnlen(text, size - 1));
}

void FillRecord(DicomHeaderRecord& r, const Parser::Element& e)
{
    r.group = e.group;
    r.element = e.element;
    std::snprintf(r.tagText, sizeof r.tagText, "(%04X,%04X)", unsigned(e.group), unsigned(e.element));
    CopyText(r.vrText, sizeof r.vrText, e.vr);
    CopyText(r.nameText, sizeof r.nameText, Parser::ElementName(e.group, e.element));
    r.valueCount = e.valueCount;
    r.valueLength = e.length == Parser::kUndefinedLength ? -1 : int(std::min<std::uint32_t>(e.length, INT_MAX));
    CopyText(r.valueText, sizeof r.valueText, e.valueText);
    r.valueOffset = int(std::min<std::uint64_t>(e.valueOffset, INT_MAX));
}

// Reads the element at the application's offset into its record and mirrors
// the reader's state; false when the pass has ended.
bool ReadNext(solvaneApp& app, BinaryFile& file, Parser::Element& e)
{
    Parser& p = TheParser(app);
    file.Seek(0);
    const auto* data = reinterpret_cast<const unsigned char*>(file.GetCursor());
    const std::size_t size = data ? file.GetSize() : 0;
    if (data != p.Data() || size != p.Size() || app.m_nReadOffset != p.Offset()) {
        if (app.m_nReadOffset == 132 && app.m_bMetaGroup)
            p.Begin(data, size);
        else
            p.Restart(data, size, app.m_nReadOffset, app.m_bMetaGroup != 0);
    }
    const bool ok = p.Next(e) == Parser::Status::Element;
    if (ok) {
        FillRecord(app.m_dicomHeader, e);
        app.m_nVRMode = e.vrMode;
        app.m_nByteOrder = e.byteOrder;
    } else {
        app.m_dicomHeader.Clear();
    }
    app.m_nReadOffset = unsigned(std::min<std::uint64_t>(p.Offset(), UINT_MAX));
    app.m_bMetaGroup = p.MetaGroup() ? 1 : 0;
    std::memset(app.m_szTransferSyntax, 0, sizeof app.m_szTransferSyntax);
    CopyText(app.m_szTransferSyntax, sizeof app.m_szTransferSyntax, p.TransferSyntax().constData());
    file.Seek(qint64(std::min<std::uint64_t>(p.Offset(), size)));
    return ok;
}

// Clears the record, takes the preamble and puts the reader on the file's
// first element; a file that is not DICOM leaves it at the end.
void StartPass(solvaneApp& app, BinaryFile& file)
{
    std::memset(&app.m_dicomPreamble, 0, sizeof app.m_dicomPreamble);
    app.m_dicomHeader.Clear();
    file.Read(&app.m_dicomPreamble, 1);
    file.Seek(0);
    const auto* data = reinterpret_cast<const unsigned char*>(file.GetCursor());
    Parser& p = TheParser(app);
    p.Begin(data, data ? file.GetSize() : 0);
    app.m_nReadOffset = unsigned(std::min<std::uint64_t>(p.Offset(), UINT_MAX));
    app.m_bMetaGroup = p.MetaGroup() ? 1 : 0;
}

// The folder of the reader's current path: the path itself when it is a
// folder, else the folder holding the file. Empty when there is no path.
QString CurrentFolder(const QString& current)
{
    if (current.isEmpty())
        return {};
    const QFileInfo fi(current);
    return fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
}

// Study texts decoded by the file's Specific Character Set as the study
// reader decodes them: by the system's conversion where DCMTK cannot convert,
// else in the local 8-bit encoding.
struct RawText
{
    DcmTagKey tag;
    StudyText field;
    QByteArray raw;
    bool seen = false;
};

void DecodeTexts(const QByteArray& charset, bool haveCharset, std::vector<RawText>& texts,
                 std::vector<QString>& out)
{
    DcmDataset ds;
    for (const RawText& t : texts) {
        if (!t.seen)
            continue;
        DcmElement* el = nullptr;
        if (DcmItem::newDicomElement(el, t.tag).good() && el) {
            el->putString(t.raw.constData(), Uint32(t.raw.size()));
            if (ds.insert(el, true).bad())
                delete el;
        }
    }
    if (haveCharset)
        ds.putAndInsertString(DCM_SpecificCharacterSet, charset.constData(), true);
    const bool utf8 = ds.convertToUTF8().good();
    if (!utf8)
        qCDebug(lcDicomRead) << "Study texts could not be converted from their character set" << charset;
    out.assign(texts.size(), QString());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i].seen)
            continue;
        OFString v;
        if (ds.findAndGetOFStringArray(texts[i].tag, v).bad())
            continue;
        if (utf8)
            out[i] = QString::fromUtf8(v.c_str());
        else if (!solvane::dicomread::DecodeDicomText(std::string_view(v.c_str(), v.length()),
                                                      std::string_view(charset.constData(), std::size_t(charset.size())),
                                                      out[i]))
            out[i] = QString::fromLocal8Bit(v.c_str());
    }
}

void SetStudyTexts(StudyInfo& info, const QByteArray& charset, bool haveCharset, std::vector<RawText>& texts)
{
    // The files of a series repeat their texts: decode each set once.
    static struct
    {
        QByteArray key;
        std::vector<QString> decoded;
    } last;
    // Every part carries its length, so no two sets share a key.
    const auto part = [](const QByteArray& bytes) { return QByteArray::number(bytes.size()) + ':' + bytes; };
    QByteArray key = QByteArray::number(qulonglong(texts.size())) + (haveCharset ? 'c' + part(charset) : "n");
    for (const RawText& t : texts)
        key += t.seen ? 's' + part(t.raw) : QByteArray("u");
    if (key != last.key) {
        DecodeTexts(charset, haveCharset, texts, last.decoded);
        last.key = key;
    }
    const std::vector<QString>& decoded = last.decoded;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i].seen)
            info.Field(texts[i].field) = decoded[i].isEmpty() ? QStringLiteral("NULL") : decoded[i];
}

std::vector<RawText> StudyTextTags(bool withAge)
{
    std::vector<RawText> t = {
        {DCM_ContentDate, StudyText::StudyDate, {}},   {DCM_Modality, StudyText::Modality, {}},
        {DCM_PatientName, StudyText::PatientName, {}}, {DCM_PatientID, StudyText::PatientId, {}},
        {DCM_PatientBirthDate, StudyText::BirthDate, {}}, {DCM_PatientSex, StudyText::Sex, {}},
        {DCM_KVP, StudyText::Kvp, {}},                 {DCM_SeriesNumber, StudyText::SeriesNumber, {}},
        {DCM_XRayTubeCurrent, StudyText::TubeCurrent, {}}};
    if (withAge)
        t.push_back({DCM_PatientAge, StudyText::Age, {}});
    return t;
}

// The value after the last backslash, and the one before it.
QByteArray LastValue(const QByteArray& text)
{
    const int at = text.lastIndexOf('\\');
    return at < 0 ? text : text.mid(at + 1);
}

// The first value of a number element that is a number but none a float
// can hold ("inf", "nan", "1e39"); empty when there is none.
QByteArray NonFinite(const QByteArray& text)
{
    for (const QByteArray& part : text.split('\\')) {
        bool ok = false;
        const double d = part.trimmed().toDouble(&ok);
        if (ok && !std::isfinite(float(d)))
            return part.trimmed();
    }
    return {};
}

// The records the study texts are taken from; others are not kept.
bool KeptRecord(unsigned group, unsigned element)
{
    static const std::vector<RawText> texts = StudyTextTags(false);
    if (group == 0x0008 && element == 0x0005)
        return true;
    for (const RawText& t : texts)
        if (t.tag.getGroup() == group && t.tag.getElement() == element)
            return true;
    return false;
}

double Real(const QByteArray& text, bool* ok = nullptr)
{
    bool good = false;
    const double d = text.trimmed().toDouble(&good);
    good = good && std::isfinite(d);
    if (ok)
        *ok = good;
    return good ? d : 0.0;
}

} // namespace

// Element reader.

DicomHeaderRecord solvaneApp::ReadElement(BinaryFile& file)
{
    Parser::Element e;
    ReadNext(*this, file, e);
    return m_dicomHeader;
}

QString solvaneApp::FormatTag(unsigned short group, unsigned short element) const
{
    return Parser::FormatTag(group, element);
}

QString solvaneApp::ReadVR(unsigned short group, unsigned short element, const QString& tagText, BinaryFile& file)
{
    Q_UNUSED(tagText);
    if (group == 0xFFFE && (element == 0xE000 || element == 0xE00D || element == 0xE0DD))
        return QStringLiteral("DL");
    if (m_nVRMode == 2)
        return QString::fromLatin1(Parser::DictionaryVr(group, element));
    QString vr;
    bool ended = false;
    for (int i = 0; i < 2; ++i) {
        unsigned char b = 0;
        if (file.Read(&b, 1) == 0 || b == 0)
            ended = true;
        if (!ended)
            vr += b >= 0x80 ? QLatin1Char('?') : QLatin1Char(char(b));
    }
    return vr;
}

QString solvaneApp::GetElementName(unsigned short group, unsigned short element, const QString& tagText) const
{
    Q_UNUSED(tagText);
    // The tag index gives the dictionary's own names without a scan per element.
    return QString::fromLatin1(Parser::ElementName(group, element));
}

void solvaneApp::SwapBytes(unsigned short* value, int byteOrder)
{
    if (byteOrder == 2)
        *value = static_cast<unsigned short>((*value >> 8) | (*value << 8));
}

void solvaneApp::SwapBytes(unsigned int* value, int byteOrder)
{
    if (byteOrder == 2)
        *value = __builtin_bswap32(*value);
}

void solvaneApp::SwapBytes(unsigned long long* value, int byteOrder)
{
    if (byteOrder == 2)
        *value = __builtin_bswap64(*value);
}

// Folder scan.

int solvaneApp::ScanDcmFiles(const QString& path) const
{
    if (path.isEmpty())
        return 0;
    return ListDicomFiles(QFileInfo(path).absolutePath()).size();
}

QStringList solvaneApp::ScanFolder() const
{
    const QString folder = CurrentFolder(m_strCurrentPath);
    return folder.isEmpty() ? QStringList() : ListDicomFiles(folder);
}

// Header pass.

int solvaneApp::ReadHeaders(const QString& path)
{
    m_strCurrentPath = path;
    m_strDicomError.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_strDicomError = tr("%1 does not exist.").arg(path);
        return DicomPassMissing;
    }
    BinaryFile file;
    file.SetPath(path);
    if (!file.LoadToMemory()) {
        m_strDicomError = tr("%1 cannot be read.").arg(path);
        return DicomPassLoadFailed;
    }
    StartPass(*this, file);

    // Each file carries its own rescale; without one the values are stored ones.
    m_volumeInfo.rescaleSlope = 1.0;
    m_volumeInfo.rescaleIntercept = 0.0;
    VolumeInfo& vi = m_volumeInfo;
    const auto sizeClass = [&] {
        if (vi.dims[0] > 500 || vi.dims[1] > 500 || vi.dims[2] > 500)
            m_nSizeClass = 2;
    };
    std::vector<RawText> texts = StudyTextTags(true);
    QByteArray charset;
    bool haveCharset = false;
    // The file's top-level records go straight into its slot of the series.
    std::vector<DicomHeaderRecord> scratch;
    const bool inSeries = m_nFileIndex >= 0 && std::size_t(m_nFileIndex) < m_pFileRecords.size();
    std::vector<DicomHeaderRecord>& records = inSeries ? m_pFileRecords[std::size_t(m_nFileIndex)] : scratch;
    records.clear();

    // The reader ends by itself, at the latest after size / 8 + 1 elements.
    // The element lives on the heap: it holds a kilobyte of text.
    const auto element = std::make_unique<Parser::Element>();
    Parser::Element& e = *element;
    QString refused;
    while (ReadNext(*this, file, e)) {
        // Only the data set's own elements: those of sequences (an icon
        // image, a referenced series) describe something else.
        if (e.depth != 0)
            continue;
        // One record a kept tag, the later one standing, so that a file of
        // a million elements costs no more than a usual one.
        if (KeptRecord(e.group, e.element)) {
            const auto same = std::find_if(records.begin(), records.end(), [&](const DicomHeaderRecord& r) {
                return r.group == e.group && r.element == e.element;
            });
            if (same != records.end())
                records.erase(same);
            records.push_back(m_dicomHeader);
        }
        if (e.metaGroup || e.kind != Parser::Kind::Value)
            continue;
        const QByteArray text(m_dicomHeader.valueText);
        switch ((unsigned(e.group) << 16) | e.element) {
        case 0x00280030:
        case 0x00180050:
        case 0x00200032:
        case 0x00281052:
        case 0x00281053: {
            const QByteArray bad = NonFinite(text);
            if (bad.isEmpty())
                break;
            if (refused.isEmpty())
                refused = tr("%1: the value \"%2\" of %3 %4 is out of range; the file is damaged.")
                              .arg(path, QString::fromLatin1(bad), Parser::FormatTag(e.group, e.element),
                                   QString::fromLatin1(Parser::ElementName(e.group, e.element)));
            continue;  // never into the volume record
        }
        default:
            break;
        }
        const QByteArray raw = QByteArray::fromRawData(
            reinterpret_cast<const char*>(TheParser(*this).Data() + e.valueOffset), int(e.length));
        switch ((unsigned(e.group) << 16) | e.element) {
        case 0x00280010:
            vi.dims[1] = text.trimmed().toInt();
            sizeClass();
            break;
        case 0x00280011:
            vi.dims[0] = text.trimmed().toInt();
            sizeClass();
            break;
        case 0x00281052:
            vi.rescaleIntercept = Real(text);
            break;
        case 0x00281053: {
            bool ok = false;
            const double s = Real(text, &ok);
            vi.rescaleSlope = ok ? s : 1.0;
            break;
        }
        case 0x00200032: {
            const float z = float(Real(LastValue(text)) * 0.1);
            if (m_nFileIndex == m_nFileCount - 2)
                m_fPrevSliceZ = z;
            if (m_nFileIndex == m_nFileCount - 1) {
                m_fLastSliceZ = z;
                if (m_nFileCount > 1)
                    vi.sliceDistance = std::fabs(m_fPrevSliceZ - m_fLastSliceZ);
                vi.orientationFlag = m_fLastSliceZ > 0 ? 1 : 0;
            }
            break;
        }
        case 0x00280030: {
            const int at = text.lastIndexOf('\\');
            vi.voxelSize[0] = float(Real(at < 0 ? text : text.mid(at + 1)));
            vi.voxelSize[1] = float(Real(at < 0 ? text : text.left(at)));
            break;
        }
        case 0x00180050:
            vi.voxelSize[2] = float(Real(text));
            break;
        case 0x00080005:
            charset = Parser::TrimmedValue(reinterpret_cast<const unsigned char*>(raw.constData()),
                                           std::size_t(raw.size()));
            haveCharset = true;
            break;
        default:
            for (RawText& t : texts)
                if (t.tag.getGroup() == e.group && t.tag.getElement() == e.element) {
                    t.raw = QByteArray(raw.constData(), raw.size());
                    t.seen = true;
                }
            break;
        }
        if (e.pixelsScanned) {
            vi.valueMin = std::min(vi.valueMin, int(std::max(std::floor(e.pixelMin), double(INT_MIN))));
            vi.valueMax = std::max(vi.valueMax, int(std::min(std::ceil(e.pixelMax), double(INT_MAX))));
        }
    }
    SetStudyTexts(m_studyInfo, charset, haveCharset, texts);

    // One file has no distance to a neighbour: its thickness stands in.
    if (m_nFileCount == 1)
        vi.sliceDistance = vi.voxelSize[2] * 0.1f;
    const float step = vi.sliceDistance > 0 ? vi.sliceDistance : vi.voxelSize[2] * 0.1f;
    vi.extent[0] = vi.voxelSize[0] * 0.1f * float(vi.dims[0]);
    vi.extent[1] = vi.voxelSize[1] * 0.1f * float(vi.dims[1]);
    vi.extent[2] = step * float(vi.dims[2]);
    if (vi.dims[0] > 0)
        m_nSliceCount = int(float(700 * 320) / float(vi.dims[0]) * m_fSliceCountScale);

    if (refused.isEmpty() && !(std::isfinite(vi.extent[0]) && std::isfinite(vi.extent[1]) && std::isfinite(vi.extent[2])))
        refused = tr("%1: its pixel spacing and size give a volume too large to show; the file is damaged.").arg(path);
    if (!refused.isEmpty()) {
        m_strDicomError = refused;
        return DicomPassRefused;
    }
    const Parser& p = TheParser(*this);
    if (p.LastStatus() != Parser::Status::End) {
        m_strDicomError = tr("%1: %2").arg(path, p.ErrorText());
        return DicomPassRefused;
    }
    return DicomPassOk;
}

int solvaneApp::ReadSeriesHeaders(const QString& path)
{
    const QFileInfo fi(path);
    m_strCurrentPath = fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
    const QStringList files = ScanFolder();
    m_nFileCount = files.size();
    m_nFileIndex = 0;
    m_pFileRecords.assign(std::size_t(m_nFileCount), {});
    // Room for a usual header per file, taken before any file is loaded, so
    // the file buffers below reuse one place instead of growing the heap.
    for (auto& records : m_pFileRecords)
        records.reserve(16);
    m_studyInfo.Reset();
    m_volumeInfo.dims[2] = m_nFileCount;
    m_volumeInfo.sliceDistance = 0.0f;
    m_fPrevSliceZ = m_fLastSliceZ = 0.0f;
    m_volumeInfo.valueMin = INT_MAX;
    m_volumeInfo.valueMax = INT_MIN;
    int result = DicomPassOk;
    if (files.isEmpty()) {
        m_strDicomError = tr("%1 holds no DICOM files.").arg(path);
        result = DicomPassMissing;
    }
    for (int i = 0; i < files.size() && result == DicomPassOk; ++i) {
        m_nFileIndex = i;
        result = ReadHeaders(files.at(i));
    }
    if (m_volumeInfo.valueMin > m_volumeInfo.valueMax)
        m_volumeInfo.valueMin = m_volumeInfo.valueMax = 0;
    if (result == DicomPassOk)
        FillStudyInfo();
    return result;
}

void solvaneApp::FillStudyInfo()
{
    if (m_pFileRecords.empty())
        return;
    std::vector<RawText> texts = StudyTextTags(false);
    QByteArray charset;
    bool haveCharset = false;
    for (const DicomHeaderRecord& r : m_pFileRecords.front()) {
        if (r.group == 0x0008 && r.element == 0x0005) {
            charset = QByteArray(r.valueText).trimmed();
            haveCharset = true;
        }
        for (RawText& t : texts)
            if (t.tag.getGroup() == r.group && t.tag.getElement() == r.element) {
                t.raw = QByteArray(r.valueText);
                t.seen = true;
            }
    }
    SetStudyTexts(m_studyInfo, charset, haveCharset, texts);
}

// JPEG-lossless hand-over.

int solvaneApp::ReadJpegLossless(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    BinaryFile file;
    file.SetPath(path);
    if (!file.LoadToMemory())
        return DicomPassLoadFailed;
    StartPass(*this, file);
    QByteArray syntax;
    Parser::Element e;
    while (m_nReadOffset < file.GetSize() && ReadNext(*this, file, e)) {
        if (e.group == 0x0002 && e.element == 0x0010 && e.metaGroup) {
            syntax = TheParser(*this).TransferSyntax();
            break;
        }
        if (!e.metaGroup)
            break;  // the meta group is over
    }
    m_nReadOffset = 0;
    return syntax == kJpegLosslessSv1 ? 1 : 0;
}

void solvaneApp::CreateDecompressFolder()
{
    const QString folder = CurrentFolder(m_strCurrentPath);
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.exists(QStringLiteral("Decompress")) && !dir.mkdir(QStringLiteral("Decompress")))
        qWarning() << "Cannot create the folder Decompress in" << folder;
}

void solvaneApp::RunDecompressor(const QString& inputPath, int number)
{
    const QString folder = CurrentFolder(m_strCurrentPath);
    if (folder.isEmpty() || inputPath.isEmpty()) {
        qWarning() << "Decompressor not started: no series folder or no input file";
        return;
    }
    CreateDecompressFolder();
    const QString setting = GetApplicationPathSetMgr()->GetDecompressorProgram();
    const QString program = FindDecompressorProgram(setting, qgetenv("PATH"));
    if (program.isEmpty()) {
        qWarning() << "Decompressor not found:" << setting;
        return;
    }
    // Absolute paths, so that no name can be taken for an option.
    const QString input = QFileInfo(inputPath).absoluteFilePath();
    const QString output = QDir(folder).filePath(QStringLiteral("Decompress/Images%1.dcm").arg(number));
    sys::startProgram(program, {input, output});
}
