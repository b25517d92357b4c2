/*
 * Turns a ProjectPlan into the XML bytes of a project file and back, and converts single
 * measurement records to and from the plain form the plan keeps. EncodeProjectPlan writes the
 * sections in a fixed order through small element and attribute helpers. DecodeProjectPlan checks
 * the size and the XML limits first, then lets a Decoder walk the document once, dispatching on
 * the children of the root. The kKinds table gives both directions the element name and point
 * count of a record kind, so writer and reader change together. Decoding is all or nothing: the
 * plan is filled aside and handed over on success, otherwise an error text is returned.
 * ToPlanRecord prepares records for writing and FromPlanRecord rebuilds them after reading.
 */
#include "Project/ProjectPlan.h"

#include "Utils/CryptographyHelper.h"
#include "Utils/XmlBounds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cfloat>
#include <cmath>

namespace solvane {

namespace {

// ---- names ----

const char* const kRoot = "ProjectSaveData";

// Links a measurement kind to its element in the file. A points value of 0 does not mean "no
// points": it marks a kind of free length, whose element states its own number in control_point.
struct KindName
{
    int kind;
    const char* name;
    int points;
};

// Names and counts are part of the file format. Renaming a row makes readView refuse existing
// lists as holding an unknown record, and changing a count makes readRecord refuse them for a
// wrong number of points. A kind without a row is dropped by ToPlanRecord and skipped by
// writeRecords.
const KindName kKinds[] = {
    {kMeasureArrow, "arrow", 2},        {kMeasureRect, "rect", 4},       {kMeasureCircle, "circle", 2},
    {kMeasurePolygon, "polygon", 0},    {kMeasureLines, "lines", 0},     {kMeasureAngle3, "angle", 3},
    {kMeasureAngle4, "angle4", 4},      {kMeasureText, "text", 1},       {kMeasureDistance, "distance", 2},
    {kMeasureDistance3D, "distance3D", 2}, {kMeasureAngle3D, "angle3D", 3},
};

const KindName* findKind(int kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return &k;
    // Null is the normal answer for a kind without a row, so callers test for it before they use
    // the result.
    return nullptr;
}

// The reader's direction. The comparison is exact and minds case, so "angle", "angle4" and
// "angle3D" stay three different kinds.
const KindName* findKind(QStringRef name)
{
    for (const KindName& k : kKinds)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// ---- writing ----

QString num(float v)
{
    // Six significant digits, not six decimals: 123.4567 becomes "123.457" and 0.00001234 becomes
    // "1.234e-05". QString::number ignores the user's locale, so the decimal sign is a point on
    // any machine. Values must be finite, since Decoder::number refuses "nan" and "inf".
    return QString::number(double(v), 'g', 6);
}

QString num(int v)
{
    return QString::number(v);
}

QString flag(int v)
{
    // Exactly 1 counts as set here; other values are written as 0.
    return v == 1 ? QStringLiteral("1") : QStringLiteral("0");
}

// Characters XML 1.0 cannot carry would make the whole file unreadable:
// they are dropped from the texts the user typed.
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A surrogate pair is one valid character above U+FFFF, so both halves are kept together.
        // The ++i steps over the low half; otherwise the next pass would see it alone and drop it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        // A surrogate that reaches this line has no partner, and XML has no way to carry half a
        // character.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Of the control characters below 0x20, XML 1.0 allows tab, line feed and carriage return;
        // the rest are dropped.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        out.append(c);
    }
    return out;
}

void attr(QXmlStreamWriter& w, const QString& name, const QString& value)
{
    // Cleaning happens here and in textElement, so call sites can pass typed text as it is. A
    // direct w.writeAttribute with such text would bypass it.
    w.writeAttribute(name, xmlSafe(value));
}

void textElement(QXmlStreamWriter& w, const QString& name, const QString& value)
{
    w.writeTextElement(name, xmlSafe(value));
}

// Adds the digits 0, 1 and 2 to the prefix for x, y and z, so "pos_" gives pos_0, pos_1 and pos_2.
// Decoder::attrVec builds the same names and must follow a change here.
void attrVec(QXmlStreamWriter& w, const QString& prefix, const gfx::Vec3& v)
{
    attr(w, prefix + QLatin1Char('0'), num(v.x));
    attr(w, prefix + QLatin1Char('1'), num(v.y));
    attr(w, prefix + QLatin1Char('2'), num(v.z));
}

// Writes one view's list: the count first, then the records, each naming its place in the list.
// Records that cannot be written leave a gap instead of moving the later ones up: with three
// records and the middle one skipped, the count is 3 and the points are named pos_0_... and
// pos_2_..., so the reader puts the third back at index 2.
void writeRecords(QXmlStreamWriter& w, const std::vector<PlanRecord>& records)
{
    // This is the full length of the list, skipped records included. readView sizes its list by it
    // and readRecord refuses a position at or beyond it.
    w.writeTextElement(QStringLiteral("count"), num(int(records.size())));
    for (size_t r = 0; r < records.size(); ++r) {
        const PlanRecord& rec = records[r];
        const KindName* k = findKind(rec.kind);
        if (!k)
            continue;
        // Fixed kinds write exactly their table count, even if more points are held, because
        // readRecord accepts no other number.
        const size_t n = k->points > 0 ? size_t(k->points) : rec.points.size();
        if (rec.points.size() < n)
            continue; // cannot happen through ToPlanRecord; never write a short record
        w.writeStartElement(QLatin1String(k->name));
        // Must precede the points: readRecord takes control_point only while no coordinate has
        // been read.
        if (k->points == 0)
            w.writeTextElement(QStringLiteral("control_point"), num(int(n)));
        // Element names have the form pos_record_point_axis. The y of the second point of record 3
        // is pos_3_1_1.
        const QString prefix = QStringLiteral("pos_") + num(int(r)) + QLatin1Char('_');
        for (size_t i = 0; i < n; ++i) {
            const gfx::Vec3& p = rec.points[i];
            const QString pk = prefix + num(int(i)) + QLatin1Char('_');
            w.writeTextElement(pk + QLatin1Char('0'), num(p.x));
            w.writeTextElement(pk + QLatin1Char('1'), num(p.y));
            w.writeTextElement(pk + QLatin1Char('2'), num(p.z));
        }
        // The text follows the point, since readRecord refuses a point that comes after the
        // string.
        if (rec.kind == kMeasureText)
            textElement(w, QStringLiteral("string"), rec.text);
        w.writeEndElement();
    }
}

// ---- reading ----

// Counts a plan can hold, far above what any clinician draws, and low enough
// that a damaged or hostile file cannot make the reader (or the tubes and
// models built from what it read) exhaust time or memory.
constexpr int kMaxNerves = 16;
// A canal of this length has 6 * 2000 + 2 = 12002 attributes, which fits the 12016 that
// kMaxAttributesPerElement allows. Raising it raises that limit too, and kMaxAttributePairs then
// has to be worked out again.
constexpr int kMaxNervePoints = 2000;
constexpr int kMaxImplants = 64; // fixtures, and crowns, each
// Long enough for any clinician's list, short enough that a damaged count
// cannot make the reader allocate without bound.
constexpr int kMaxRecordsPerView = 10000;
constexpr int kMaxRecords = 100000; // over every view list of the file
// The largest element is a nerve canal: six values a point and two more.
// Together the elements may cost what two of the largest canals and the
// largest curve cost.
constexpr int kMaxAttributesPerElement = 6 * kMaxNervePoints + 16;
constexpr qint64 kMaxAttributePairs = 320000000;

// Reads one document, once: the stream reader moves forward only, so a Decoder is not reused after
// run. Each read function starts on the start tag of its element and, on success, leaves the
// reader at the matching end tag. The loops over readNextStartElement depend on that; an element
// left half read would have its children taken for siblings.
class Decoder
{
public:
    explicit Decoder(const QByteArray& bytes)
        : m_xml(bytes)
    {
    }

    bool run(ProjectPlan& plan, QString& error);

private:
    // Keeps the first message, which lies nearest the cause, and ignores later ones raised on the
    // way out. It returns false so that a caller can report and leave in one statement.
    bool fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }
    // The line the reader has reached. For an attribute of a tag spread over several lines this
    // can lie after the line that holds the value.
    QString where() const { return QCoreApplication::translate("ProjectFile", "line %1").arg(m_xml.lineNumber()); }

    bool readRoot(ProjectPlan& plan);
    bool readCrop(ProjectPlan& plan);
    bool readVolume(ProjectPlan& plan);
    bool readNerve(ProjectPlan& plan);
    bool readCurve(ProjectPlan& plan);
    bool readFixture(ProjectPlan& plan);
    bool readCrown(ProjectPlan& plan);
    bool readTab(PlanTab& tab, int tabIndex);
    bool readView(PlanView& view);
    bool readRecord(PlanView& view, const KindName& kind, int count, int& lastPosition);
    bool readText(QString& out);

    // Numbers. A missing or empty value reads as 0, as files of earlier
    // versions rely on; anything else must be a finite number.
    bool number(QStringRef text, const QString& name, double& out);
    bool attrFloat(const QString& name, float& out);
    bool attrInt(const QString& name, int& out);
    bool attrFlag(const QString& name, int& out);
    bool attrVec(const QString& prefix, gfx::Vec3& out);
    QString attrText(const QString& name) const
    {
        return attrValue(name).toString();
    }
    // The attributes of the element at hand, looked up by name in constant
    // time: a canal's thousands of values are read in one pass.
    void takeAttributes()
    {
        // The copy must stay in m_attrs, because the keys and values of m_index are references
        // into its strings and not strings of their own. Both are replaced together for each child
        // of the root.
        m_attrs = m_xml.attributes();
        m_index.clear();
        m_index.reserve(m_attrs.size());
        for (const QXmlStreamAttribute& a : qAsConst(m_attrs))
            m_index.insert(a.name(), a.value());
    }
    QStringRef attrValue(const QString& name) const
    {
        // A missing attribute gives a null reference, which number reads as 0 and attrText returns
        // as an empty string.
        return m_index.value(QStringRef(&name));
    }

    QXmlStreamReader m_xml;
    QXmlStreamAttributes m_attrs;
    // Valid for the element whose attributes were taken last; the view and record readers work on
    // child elements and do not use it.
    QHash<QStringRef, QStringRef> m_index;
    QString m_error;
    int m_records = 0; // view list entries read so far
};

bool Decoder::number(QStringRef text, const QString& name, double& out)
{
    // Surrounding white space is tolerated, so a value of blanks counts as empty and reads as 0.
    const QStringRef t = text.trimmed();
    if (t.isEmpty()) {
        out = 0.0;
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) {
        if (t.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0
            || t.contains(QLatin1String("inf"), Qt::CaseInsensitive))
            return fail(QCoreApplication::translate("ProjectFile", "\"%1\" is not a finite number (%2)").arg(name, where()));
        return fail(QCoreApplication::translate("ProjectFile", "\"%1\" holds \"%2\", not a number (%3)").arg(name, t.toString().left(40), where()));
    }
    // The range is that of float, because most results are narrowed to it: 1e39 is a fine double
    // but would overflow in float(d).
    if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX))
        return fail(QCoreApplication::translate("ProjectFile", "\"%1\" is not a finite number (%2)").arg(name, where()));
    out = d;
    return true;
}

bool Decoder::attrFloat(const QString& name, float& out)
{
    double d = 0.0;
    if (!number(attrValue(name), name, d))
        return false;
    out = float(d);
    return true;
}

// Parses through double, so "3.0" and "1e3" are accepted as 3 and 1000 while "2.5" is refused. The
// range test must come before the cast, since converting an out-of-range double to int is
// undefined.
bool Decoder::attrInt(const QString& name, int& out)
{
    double d = 0.0;
    if (!number(attrValue(name), name, d))
        return false;
    if (d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX))
        return fail(QCoreApplication::translate("ProjectFile", "\"%1\" is not a whole number (%2)").arg(name, where()));
    out = int(d);
    return true;
}

bool Decoder::attrFlag(const QString& name, int& out)
{
    int v = 0;
    if (!attrInt(name, v))
        return false;
    // Values of 1 and above become 1, while 0, negative numbers and a missing attribute become 0.
    out = v >= 1 ? 1 : 0;
    return true;
}

bool Decoder::attrVec(const QString& prefix, gfx::Vec3& out)
{
    return attrFloat(prefix + QLatin1Char('0'), out.x) && attrFloat(prefix + QLatin1Char('1'), out.y)
        && attrFloat(prefix + QLatin1Char('2'), out.z);
}

// Takes the text of the element at hand and consumes its end tag, so the caller's loop goes on
// with the next sibling. A child element inside the text is an error, not skipped.
bool Decoder::readText(QString& out)
{
    out = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return fail(QCoreApplication::translate("ProjectFile", "the file is damaged: %1 (%2)").arg(m_xml.errorString(), where()));
    return true;
}

// Fills a local plan and moves it to the caller's at the very end. After a failure the caller's
// plan is unchanged and error holds the reason.
bool Decoder::run(ProjectPlan& out, QString& error)
{
    ProjectPlan plan;
    bool ok = false;
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        // Refused before the root is looked at, so no entity that a document type defines can be
        // expanded into the plan.
        if (t == QXmlStreamReader::DTD) {
            fail(QCoreApplication::translate("ProjectFile", "the file declares a document type, which a project file never does"));
            break;
        }
        if (t == QXmlStreamReader::StartElement) {
            // The first start tag has to be the root; whatever the loop meets before it, such as
            // the XML declaration or a comment, is passed over.
            if (m_xml.name() != QLatin1String(kRoot)) {
                fail(QCoreApplication::translate("ProjectFile", "the file is not a project of this program (its root is \"%1\")")
                         .arg(m_xml.name().toString().left(40)));
                break;
            }
            ok = readRoot(plan);
            if (!ok)
                break;
            // Only white space may follow the root.
            while (!m_xml.atEnd()) {
                const QXmlStreamReader::TokenType after = m_xml.readNext();
                // readNext carries on to the end of the input, so damage after the root is noticed
                // as well and turns a project already read into a failure below.
                if (after == QXmlStreamReader::StartElement || after == QXmlStreamReader::DTD) {
                    ok = fail(QCoreApplication::translate("ProjectFile", "content after the end of the project (%1)").arg(where()));
                    break;
                }
            }
            break;
        }
    }
    // Readers such as readTab and readView return false on an XML error without a message of their
    // own, and this block supplies it. Where readText has already reported, fail keeps the earlier
    // text.
    if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::CustomError) {
        ok = false;
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QCoreApplication::translate("ProjectFile", "the file ends before the project does: it is cut off (%1)").arg(where()));
        else
            fail(QCoreApplication::translate("ProjectFile", "the file is damaged: %1 (%2)").arg(m_xml.errorString(), where()));
    }
    if (ok && m_error.isEmpty()) {
        out = std::move(plan);
        return true;
    }
    // Reached without a message when no root element was met, so the caller still gets a reason.
    if (m_error.isEmpty())
        m_error = QCoreApplication::translate("ProjectFile", "the file holds no project");
    error = m_error;
    return false;
}

// Checks the version, then hands each direct child of the root to its reader. The children may
// come in any order. Nerve, Fixture and Crown add to their lists, while a repeated Comment, path
// or tab replaces what came before.
bool Decoder::readRoot(ProjectPlan& plan)
{
    // Read straight from the reader, because m_index is filled for the children of the root. A
    // missing, empty or non-integer version is refused, and so is a number above the one this
    // program writes; equal or lower numbers pass.
    const QStringRef version = m_xml.attributes().value(QLatin1String("version"));
    bool ok = false;
    const qlonglong v = version.trimmed().toLongLong(&ok);
    if (version.isNull() || !ok || v > kProjectFileVersion)
        return fail(QCoreApplication::translate("ProjectFile", "the project was made by another version of the program (version \"%1\")")
                        .arg(version.toString().left(20)));

    while (m_xml.readNextStartElement()) {
        const QStringRef name = m_xml.name();
        // Must happen before a reader is called, as the attribute functions look in m_index and
        // would otherwise see the previous element's values.
        takeAttributes();
        bool good = true;
        if (name == QLatin1String("Brimel")) {
            QString text;
            good = readText(text);
            plan.interlocked = text.trimmed() == QLatin1String("1");
        } else if (name == QLatin1String("Comment")) {
            good = readText(plan.comment);
        } else if (name == QLatin1String("Crop")) {
            good = readCrop(plan);
        } else if (name == QLatin1String("path")) {
            QString cipher;
            good = readText(cipher);
            if (good) {
                // An empty path is valid and means that the project names no study. Text that is
                // present but cannot be deciphered refuses the whole project.
                if (cipher.trimmed().isEmpty()) {
                    plan.studyPath.clear();
                } else {
                    bool plain = false;
                    plan.studyPath = Qorin::CryptographyHelper::DecryptVelmoraString(cipher, &plain);
                    if (!plain)
                        good = fail(QCoreApplication::translate("ProjectFile", "the study path does not decipher (%1)").arg(where()));
                }
            }
        } else if (name == QLatin1String("Volume")) {
            good = readVolume(plan);
        } else if (name == QLatin1String("Nerve")) {
            // Tested before the element is read, so the list does not grow past the limit: with 16
            // canals held, a seventeenth Nerve element fails.
            if (plan.nerves.size() >= size_t(kMaxNerves))
                return fail(QCoreApplication::translate("ProjectFile", "the file holds more than %1 nerve canals (%2)")
                                .arg(kMaxNerves)
                                .arg(where()));
            good = readNerve(plan);
        } else if (name == QLatin1String("Curve")) {
            good = readCurve(plan);
        } else if (name == QLatin1String("Fixture")) {
            if (plan.fixtures.size() >= size_t(kMaxImplants))
                return fail(QCoreApplication::translate("ProjectFile", "the file holds more than %1 fixtures (%2)")
                                .arg(kMaxImplants)
                                .arg(where()));
            good = readFixture(plan);
        } else if (name == QLatin1String("Crown")) {
            if (plan.crowns.size() >= size_t(kMaxImplants))
                return fail(QCoreApplication::translate("ProjectFile", "the file holds more than %1 crowns (%2)")
                                .arg(kMaxImplants)
                                .arg(where()));
            good = readCrown(plan);
        } else {
            int tab = -1;
            // Uses the names the writer uses, so a tab added to PlanTabElementName and
            // PlanTabCount is recognised here as well.
            for (int i = 0; i < PlanTabCount; ++i)
                if (name == QLatin1String(PlanTabElementName(i)))
                    tab = i;
            if (tab >= 0) {
                good = readTab(plan.tabs[size_t(tab)], tab);
            } else {
                // Unknown elements are passed over, as earlier readers did.
                m_xml.skipCurrentElement();
            }
        }
        if (!good)
            return false;
    }
    // readNextStartElement returns false both at the end of the root and on an XML error, so the
    // two are told apart here.
    return !m_xml.hasError();
}

bool Decoder::readCrop(ProjectPlan& plan)
{
    // Maps the order of names below to the order in cropPercent, where the sagittal pair lies
    // before the coronal one: coronal_0 goes to slot 4 and sagittal_0 to slot 2. EncodeProjectPlan
    // writes from the same slots.
    static const int slot[6] = {0, 1, 4, 5, 2, 3};
    static const char* const names[6] = {"axial_0", "axial_1", "coronal_0", "coronal_1", "sagittal_0",
                                         "sagittal_1"};
    for (int i = 0; i < 6; ++i)
        if (!attrFloat(QLatin1String(names[i]), plan.cropPercent[size_t(slot[i])]))
            return false;
    plan.hasCrop = true;
    // The values are attributes, so nothing below is of interest. This moves the reader to the end
    // tag, which the loop in readRoot needs.
    m_xml.skipCurrentElement();
    return true;
}

bool Decoder::readVolume(ProjectPlan& plan)
{
    if (!attrVec(QStringLiteral("pos_"), plan.volumeCentre) || !attrFloat(QStringLiteral("rot_0"), plan.volumeRotation.x)
        || !attrFloat(QStringLiteral("rot_1"), plan.volumeRotation.y)
        || !attrFloat(QStringLiteral("rot_2"), plan.volumeRotation.z)
        || !attrFloat(QStringLiteral("rot_3"), plan.volumeRotation.w) || !attrFloat(QStringLiteral("zoom"), plan.zoom))
        return false;
    // Tells the writer to keep the section and tells a volume placed at zero from a project that
    // has none.
    plan.hasVolume = true;
    m_xml.skipCurrentElement();
    return true;
}

// Reads the count and radius, checks the count against the attributes present, and then fetches
// the values by name. The lists are sized after these checks, so a false count cannot cause a
// large allocation.
bool Decoder::readNerve(ProjectPlan& plan)
{
    PlanNerve nerve;
    int n = 0;
    if (!attrInt(QStringLiteral("NervePointCount"), n) || !attrFloat(QStringLiteral("NerveRadius"), nerve.radius))
        return false;
    if (n > kMaxNervePoints)
        return fail(QCoreApplication::translate("ProjectFile", "a nerve canal holds %1 points, more than the %2 a canal can hold (%3)")
                        .arg(n)
                        .arg(kMaxNervePoints)
                        .arg(where()));
    // Every point has six values: a count beyond the values present is damage.
    if (n < 0 || qint64(n) * 6 > qint64(m_attrs.size()))
        return fail(QCoreApplication::translate("ProjectFile", "a nerve canal's point count %1 does not match its values (%2)").arg(n).arg(where()));
    for (const QXmlStreamAttribute& a : qAsConst(m_attrs)) {
        const QStringRef an = a.name();
        if (an.startsWith(QLatin1String("volume_")) || an.startsWith(QLatin1String("pano_"))) {
            // The opposite check: a value whose index lies beyond the count means that points
            // would be lost without notice. With a count of 2, volume_2_X gives index 2 and is
            // refused.
            const int i = an.split(QLatin1Char('_')).value(1).toInt();
            if (i >= n)
                return fail(QCoreApplication::translate("ProjectFile", "a nerve canal's point count %1 does not match its values (%2)").arg(n).arg(where()));
        }
    }
    nerve.volumePoints.resize(size_t(n));
    nerve.panoPoints.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QString v = QStringLiteral("volume_") + num(i) + QLatin1Char('_');
        const QString p = QStringLiteral("pano_") + num(i) + QLatin1Char('_');
        gfx::Vec3& a = nerve.volumePoints[size_t(i)];
        gfx::Vec3& b = nerve.panoPoints[size_t(i)];
        // The pano y has a lower-case letter, unlike the other five names. Attribute names mind
        // case, and a name that is not found reads as 0 without an error, so this must match the
        // writer letter for letter.
        if (!attrFloat(v + QLatin1Char('X'), a.x) || !attrFloat(v + QLatin1Char('Y'), a.y)
            || !attrFloat(v + QLatin1Char('Z'), a.z) || !attrFloat(p + QLatin1Char('X'), b.x)
            || !attrFloat(p + QLatin1Char('y'), b.y) || !attrFloat(p + QLatin1Char('Z'), b.z))
            return false;
    }
    plan.nerves.push_back(std::move(nerve));
    m_xml.skipCurrentElement();
    return true;
}

// A size outside the range leaves the plan's curve as it was and is not an error. Within the
// range, points and thickness are read completely before the plan is touched.
bool Decoder::readCurve(ProjectPlan& plan)
{
    int n = 0;
    if (!attrInt(QStringLiteral("size"), n))
        return false;
    // Sizes outside 2..999 have always been passed over.
    if (n >= 2 && n <= 999) {
        // Each point has three values, so a size of 100 needs at least 300 attributes. This bounds
        // the size by the file itself before the list is allocated.
        if (qint64(n) * 3 > qint64(m_attrs.size()))
            return fail(QCoreApplication::translate("ProjectFile", "the curve's size %1 does not match its values (%2)").arg(n).arg(where()));
        std::vector<gfx::Vec3> points(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            if (!attrVec(QStringLiteral("pos") + num(i) + QLatin1Char('_'), points[size_t(i)]))
                return false;
        // The attribute is optional: when it is missing the value stays 0, which the writer treats
        // as "no thickness" and leaves out again. Negative values are brought to 0 as well.
        float thickness = 0.0f;
        if (!attrFloat(QStringLiteral("thickness"), thickness))
            return false;
        plan.curvePoints = std::move(points);
        plan.curveThickness = thickness > 0.0f ? thickness : 0.0f;
    }
    m_xml.skipCurrentElement();
    return true;
}

// Numbers are checked, while texts are taken as they stand and may be empty. The fixture joins the
// plan after its last value has been read. The mixed case in names such as abut_Angle and Apos_
// belongs to the format, and a misspelt name would read as 0 or empty text instead of failing.
bool Decoder::readFixture(ProjectPlan& plan)
{
    PlanFixture f;
    if (!attrInt(QStringLiteral("index"), f.index) || !attrFlag(QStringLiteral("info_DisplayAbut"), f.displayAbutment))
        return false;
    f.id = attrText(QStringLiteral("info_ID"));
    f.product = attrText(QStringLiteral("info_product"));
    f.platform = attrText(QStringLiteral("info_platform"));
    f.body = attrText(QStringLiteral("info_body"));
    f.length = attrText(QStringLiteral("info_length"));
    f.abutProduct = attrText(QStringLiteral("abut_product"));
    f.abutPlatform = attrText(QStringLiteral("abut_platform"));
    f.abutAngle = attrText(QStringLiteral("abut_Angle"));
    f.abutLength = attrText(QStringLiteral("abut_Length"));
    if (!attrVec(QStringLiteral("pos_"), f.position))
        return false;
    // Twelve numbers, kept in the order of the rotation array; EncodeProjectPlan numbers them in
    // the same way.
    for (int k = 0; k < 12; ++k)
        if (!attrFloat(QStringLiteral("rot_") + num(k), f.rotation[size_t(k)]))
            return false;
    if (!attrVec(QStringLiteral("xDir_"), f.xDir) || !attrVec(QStringLiteral("yDir_"), f.yDir)
        || !attrVec(QStringLiteral("zDir_"), f.zDir) || !attrVec(QStringLiteral("Apos_"), f.abutmentPosition))
        return false;
    plan.fixtures.push_back(std::move(f));
    m_xml.skipCurrentElement();
    return true;
}

// Works like readFixture, but the names carry a Crown part, for example posCrown_0 and
// rotCrown_11, and have to agree with the writer's.
bool Decoder::readCrown(ProjectPlan& plan)
{
    PlanCrown c;
    if (!attrInt(QStringLiteral("indexCrown"), c.index) || !attrFlag(QStringLiteral("crown_LockCrown"), c.lockCrown)
        || !attrFlag(QStringLiteral("crown_ShowCrown"), c.showCrown))
        return false;
    c.id = attrText(QStringLiteral("crown_ID"));
    if (!attrVec(QStringLiteral("posCrown_"), c.position))
        return false;
    for (int k = 0; k < 12; ++k)
        if (!attrFloat(QStringLiteral("rotCrown_") + num(k), c.rotation[size_t(k)]))
            return false;
    if (!attrVec(QStringLiteral("xDirCrown_"), c.xDir) || !attrVec(QStringLiteral("yDirCrown_"), c.yDir)
        || !attrVec(QStringLiteral("zDirCrown_"), c.zDir))
        return false;
    plan.crowns.push_back(std::move(c));
    m_xml.skipCurrentElement();
    return true;
}

// Reads the views into a local tab and replaces the caller's once the element ends cleanly, so a
// tab element that appears twice keeps its last content whole instead of a mixture.
bool Decoder::readTab(PlanTab& tab, int tabIndex)
{
    PlanTab read;
    // Set even if no view follows, so that an empty tab element survives reading and writing.
    read.present = true;
    const std::vector<QString>& names = PlanTabViewNames(tabIndex);
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        // A view name that this tab does not have is passed over with its content. Its records are
        // therefore neither checked nor counted against kMaxRecords.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            m_xml.skipCurrentElement();
            continue;
        }
        PlanView view;
        view.name = name;
        if (!readView(view))
            return false;
        // A view named twice keeps its last list.
        auto same = std::find_if(read.views.begin(), read.views.end(),
                                 [&](const PlanView& v) { return v.name == name; });
        if (same != read.views.end())
            *same = std::move(view);
        else
            read.views.push_back(std::move(view));
    }
    if (m_xml.hasError())
        return false;
    tab = std::move(read);
    return true;
}

// The count has to be the first child, because the list is sized before the records arrive. It may
// exceed the number of records that follow: places that no record claims keep a default
// PlanRecord.
bool Decoder::readView(PlanView& view)
{
    if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("count"))
        return m_xml.hasError() ? false
                                : fail(QCoreApplication::translate("ProjectFile", "the list of view \"%1\" has no count (%2)").arg(view.name, where()));
    QString countText;
    if (!readText(countText))
        return false;
    bool ok = false;
    const int count = countText.trimmed().toInt(&ok);
    if (!ok || count < 0 || count > kMaxRecordsPerView)
        return fail(QCoreApplication::translate("ProjectFile", "the count \"%1\" of view \"%2\" is not valid (%3)")
                        .arg(countText.trimmed().left(20), view.name, where()));
    // Charged before the list is allocated, and also for a view that a later one of the same name
    // replaces. As a single count is at most 10000 and the total is tested after each addition,
    // the sum cannot overflow.
    m_records += count;
    if (m_records > kMaxRecords)
        return fail(QCoreApplication::translate("ProjectFile", "the view lists hold more than %1 records together (%2)")
                        .arg(kMaxRecords)
                        .arg(where()));
    view.records.assign(size_t(count), PlanRecord());
    // Starts one before the first index, so position 0 is accepted for the first record.
    // readRecord moves it forward.
    int last = -1;
    while (m_xml.readNextStartElement()) {
        const KindName* kind = findKind(m_xml.name());
        // Unlike unknown views, an unknown record is an error, since passing over it would lose a
        // measurement silently.
        if (!kind)
            return fail(QCoreApplication::translate("ProjectFile", "view \"%1\" holds an unknown record \"%2\" (%3)")
                            .arg(view.name, m_xml.name().toString().left(40), where()));
        if (!readRecord(view, *kind, count, last))
            return false;
    }
    return !m_xml.hasError();
}

// Reads one measurement and stores it at the position its point names carry. Names, order and
// number of the points are all checked, and the record is stored only after the last check.
bool Decoder::readRecord(PlanView& view, const KindName& kind, int count, int& lastPosition)
{
    PlanRecord rec;
    rec.kind = kind.kind;
    int declared = -1; // "control_point" of a polygon or polyline
    int position = -1;
    // The point and axis expected next. Comparing each name with this pair rules out gaps, repeats
    // and swapped coordinates without a further list.
    int nextK = 0, nextJ = 0;
    gfx::Vec3 point;
    bool hasString = false;
    while (m_xml.readNextStartElement()) {
        const QStringRef name = m_xml.name();
        // Accepted once, for a kind of free length, and before any coordinate. In other cases the
        // name falls through to the pos_ test below and is refused as unknown.
        if (name == QLatin1String("control_point") && kind.points == 0 && declared < 0 && nextK == 0 && nextJ == 0) {
            QString t;
            if (!readText(t))
                return false;
            bool ok = false;
            declared = t.trimmed().toInt(&ok);
            if (!ok || declared < 0 || declared > kMaxRecordsPerView)
                return fail(QCoreApplication::translate("ProjectFile", "a %1's point count is not valid (%2)").arg(QLatin1String(kind.name), where()));
            continue;
        }
        // The string may be missing, in which case the text stays empty. A second string is
        // refused as an unknown element.
        if (name == QLatin1String("string") && kind.kind == kMeasureText && !hasString) {
            if (!readText(rec.text))
                return false;
            hasString = true;
            continue;
        }
        const QVector<QStringRef> parts = name.split(QLatin1Char('_'));
        bool okR = false, okK = false, okJ = false;
        // Splitting pos_3_0_2 gives r = 3, k = 0 and j = 2: the z of the first point of the record
        // at index 3.
        const int r = parts.size() == 4 ? parts[1].toInt(&okR) : -1;
        const int k = parts.size() == 4 ? parts[2].toInt(&okK) : -1;
        const int j = parts.size() == 4 ? parts[3].toInt(&okJ) : -1;
        if (parts.size() != 4 || parts[0] != QLatin1String("pos") || !okR || !okK || !okJ)
            return fail(QCoreApplication::translate("ProjectFile", "a %1 holds an unknown element \"%2\" (%3)")
                            .arg(QLatin1String(kind.name), name.toString().left(40), where()));
        // The first coordinate settles the record's position, and the remaining ones have to
        // repeat it.
        if (position < 0)
            position = r;
        // For a distance at index 3 the accepted order is pos_3_0_0, pos_3_0_1, pos_3_0_2,
        // pos_3_1_0 and so on. The hasString part keeps points from following the text.
        if (r != position || k != nextK || j != nextJ || hasString)
            return fail(QCoreApplication::translate("ProjectFile", "the points of a %1 are out of order (%2)").arg(QLatin1String(kind.name), where()));
        QString t;
        if (!readText(t))
            return false;
        double d = 0.0;
        if (!number(QStringRef(&t), name.toString(), d))
            return false;
        (j == 0 ? point.x : j == 1 ? point.y : point.z) = float(d);
        // The third coordinate completes a point. The point is stored, the axis starts again at 0
        // and the next point is expected.
        if (++nextJ == 3) {
            rec.points.push_back(point);
            nextJ = 0;
            ++nextK;
            // Stops at the first surplus point instead of collecting the rest: an arrow has 2
            // points, so completing a third makes nextK 3 and fails.
            if (kind.points > 0 && nextK > kind.points)
                return fail(QCoreApplication::translate("ProjectFile", "a %1 holds more points than its kind (%2)").arg(QLatin1String(kind.name), where()));
        }
    }
    if (m_xml.hasError())
        return false;
    // An element that ends after x or y leaves nextJ at 1 or 2. The unfinished point is not in
    // rec.points, so the count test below could not name the cause.
    if (nextJ != 0)
        return fail(QCoreApplication::translate("ProjectFile", "a point of a %1 lacks a coordinate (%2)").arg(QLatin1String(kind.name), where()));
    const int want = kind.points > 0 ? kind.points : declared;
    if (kind.points == 0 && declared < 0)
        return fail(QCoreApplication::translate("ProjectFile", "a %1 has no point count (%2)").arg(QLatin1String(kind.name), where()));
    // Fixed kinds are measured against the table and free ones against their control_point. For
    // the latter this is the one place where the declared number is compared with the points read.
    if (int(rec.points.size()) != want)
        return fail(QCoreApplication::translate("ProjectFile", "a %1 holds %2 points where %3 belong (%4)")
                        .arg(QLatin1String(kind.name))
                        .arg(rec.points.size())
                        .arg(want)
                        .arg(where()));
    if (position < 0) {
        // Only an empty polygon or polyline has no point to carry its position.
        if (want != 0)
            return fail(QCoreApplication::translate("ProjectFile", "a %1 holds no points (%2)").arg(QLatin1String(kind.name), where()));
        // Takes the place after the previous record: following a record at index 3 it gets index
        // 4, or index 0 if it is the first.
        position = lastPosition + 1;
    }
    // Positions must rise and stay below the count. That keeps the index into view.records in
    // range and prevents one record from overwriting another, while gaps remain allowed.
    if (position <= lastPosition || position >= count)
        return fail(QCoreApplication::translate("ProjectFile", "the count of view \"%1\" does not match its records (%2)").arg(view.name, where()));
    lastPosition = position;
    view.records[size_t(position)] = std::move(rec);
    return true;
}

} // namespace

// The names serve as element names, as the filter in readTab and as the writing order in
// EncodeProjectPlan. Renaming one makes the reader pass over lists stored under the old name.
const std::vector<QString>& PlanTabViewNames(int tab)
{
    // The implant views' lists come last: files before them lack them, and
    // readers before them pass over view elements they do not know.
    static const std::vector<QString> implant = {
        QStringLiteral("AxialView"),        QStringLiteral("VolumeView"),         QStringLiteral("TangentView"),
        QStringLiteral("CS0View"),          QStringLiteral("CS1View"),            QStringLiteral("CS2View"),
        QStringLiteral("PanoView"),         QStringLiteral("ImplantAxialView"),   QStringLiteral("ImplantCoronalView"),
        QStringLiteral("ImplantSagittalView")};
    static const std::vector<QString> mpr = {QStringLiteral("AxialView"), QStringLiteral("SagittalView"),
                                             QStringLiteral("CoronalView")};
    static const std::vector<QString> cross = {
        QStringLiteral("AxialView"), QStringLiteral("PanoView"), QStringLiteral("CS0View"), QStringLiteral("CS1View"),
        QStringLiteral("CS2View"),   QStringLiteral("CS3View"),  QStringLiteral("CS4View"), QStringLiteral("CS5View"),
        QStringLiteral("CS6View"),   QStringLiteral("CS7View"),  QStringLiteral("CS8View")};
    static const std::vector<QString> none;
    switch (tab) {
    case PlanTabImplant:
        return implant;
    case PlanTabMpr:
        return mpr;
    case PlanTabCross:
        return cross;
    default:
        // An unknown tab gets an empty list that lives as long as the program, so the returned
        // reference stays valid.
        return none;
    }
}

const char* PlanTabElementName(int tab)
{
    switch (tab) {
    case PlanTabImplant:
        return "ImplantTab";
    case PlanTabMpr:
        return "MPRTab";
    case PlanTabCross:
        return "CrossTab";
    default:
        return "";
    }
}

// Returns null for a kind that the file format does not store.
const char* PlanRecordElementName(int kind)
{
    const KindName* k = findKind(kind);
    return k ? k->name : nullptr;
}

// Three meanings: a positive number is the exact point count, 0 means a free length, and -1 means
// that the kind is not stored. Callers must test for -1 before treating the result as a size.
int PlanRecordPointCount(int kind)
{
    const KindName* k = findKind(kind);
    return k ? k->points : -1;
}

namespace {

// Finds the point list that belongs to the record's kind. Text and the four-point angle fall to
// null because they do not keep one plain list: text has a single anchor and the angle has two
// lists. The converters below handle both before asking here.
const std::vector<MeasurePoint>* pointsOf(const MeasurementRecord& r)
{
    switch (r.m_nKind) {
    case kMeasureArrow:
        return &r.m_arrow.m_points;
    case kMeasureRect:
        return &r.m_rect.m_points;
    case kMeasureCircle:
        return &r.m_circle.m_points;
    case kMeasurePolygon:
        return &r.m_polygon.m_points;
    case kMeasureLines:
        return &r.m_lines.m_points;
    case kMeasureAngle3:
        return &r.m_angle.m_points;
    case kMeasureDistance:
        return &r.m_distance.m_points;
    case kMeasureDistance3D:
        return &r.m_distance3D.m_points;
    case kMeasureAngle3D:
        return &r.m_angle3D.m_points;
    default:
        return nullptr;
    }
}

std::vector<MeasurePoint>* pointsOf(MeasurementRecord& r)
{
    // Reuses the switch above instead of repeating it. Casting const away is allowed, because the
    // record came in as non-const.
    return const_cast<std::vector<MeasurePoint>*>(pointsOf(static_cast<const MeasurementRecord&>(r)));
}

} // namespace

// Returns a default PlanRecord for a kind that is not stored and for a measurement that still
// lacks points. The kind is set at the very end, so a half-filled result does not leave with a
// valid kind.
PlanRecord ToPlanRecord(const MeasurementRecord& record)
{
    PlanRecord out;
    const int want = PlanRecordPointCount(record.m_nKind);
    if (want < 0)
        return out;
    std::vector<gfx::Vec3> points;
    if (record.m_nKind == kMeasureText) {
        points.push_back(record.m_text.m_anchor.m_vPos);
        out.text = record.m_text.m_strText;
    } else if (record.m_nKind == kMeasureAngle4) {
        // The plan keeps both lines of the angle in one list: points 0 and 1 are the first line, 2
        // and 3 the second. Surplus points are ignored.
        for (const MeasurePoint& p : record.m_angle4.m_points)
            if (points.size() < 2)
                points.push_back(p.m_vPos);
        // Without this test the second line would fill places of the first: one point here and
        // three in m_points2 would add up to four and pass as complete.
        if (points.size() < 2)
            return PlanRecord();
        for (const MeasurePoint& p : record.m_angle4.m_points2)
            if (points.size() < 4)
                points.push_back(p.m_vPos);
    } else if (const std::vector<MeasurePoint>* list = pointsOf(record)) {
        // A free kind takes the whole list, while a fixed kind stops at its count.
        for (const MeasurePoint& p : *list)
            if (want == 0 || int(points.size()) < want)
                points.push_back(p.m_vPos);
        // An empty polygon or polyline is dropped, although the reader accepts one from a file.
        if (want == 0 && points.empty())
            return PlanRecord();
    }
    if (want > 0 && int(points.size()) < want)
        return PlanRecord(); // an unfinished record has nothing to keep
    out.kind = record.m_nKind;
    out.points = std::move(points);
    return out;
}

// The reverse of ToPlanRecord. It resets the record and fills the part that belongs to the kind.
// When it returns false the record has not been touched.
bool FromPlanRecord(const PlanRecord& plan, MeasurementRecord& record)
{
    const int want = PlanRecordPointCount(plan.kind);
    // This also guards the fixed indices used below, such as points[3] for the four-point angle
    // and points[1] for the labels. A free kind may have no points at all.
    if (want < 0 || (want > 0 && int(plan.points.size()) < want))
        return false;
    record = MeasurementRecord();
    record.m_nKind = plan.kind;
    auto point = [](const gfx::Vec3& v) {
        MeasurePoint p;
        p.m_vPos = v;
        return p;
    };
    if (plan.kind == kMeasureText) {
        record.m_text.m_anchor = point(plan.points[0]);
        record.m_text.m_strText = plan.text;
    } else if (plan.kind == kMeasureAngle4) {
        // Splits the four points back into two lines, in the order ToPlanRecord joined them, and
        // marks the first line as done because both are complete.
        record.m_angle4.m_points = {point(plan.points[0]), point(plan.points[1])};
        record.m_angle4.m_points2 = {point(plan.points[2]), point(plan.points[3])};
        record.m_angle4.m_bFirstLineDone = 1;
    } else if (std::vector<MeasurePoint>* list = pointsOf(record)) {
        for (const gfx::Vec3& v : plan.points)
            list->push_back(point(v));
        // A rectangle holds its corners twice, and the file has one set, so the pano corners are
        // filled from the same four points.
        if (plan.kind == kMeasureRect)
            for (int i = 0; i < 4; ++i)
                record.m_rect.m_panoCorners[i] = point(plan.points[size_t(i)]);
    }
    // The file keeps no label places: each label goes where its tool leaves
    // it when the measurement is finished, beside its own points.
    switch (plan.kind) {
    case kMeasureRect: record.m_rect.m_vLabelPos = plan.points[1]; break;
    case kMeasureLines:
        // Polylines can be empty here, so the first point is tested before use. The other labels
        // rest on kinds whose points were counted above.
        if (!plan.points.empty())
            record.m_lines.m_vLabelPos = plan.points[0];
        break;
    case kMeasureAngle3: record.m_angle.m_vLabelPos = plan.points.back(); break;
    case kMeasureDistance: record.m_distance.m_vLabelPos = plan.points[1]; break;
    default: break;
    }
    return true;
}

// Builds the document in memory. The reader does not depend on the order of the sections, but the
// names and the lower and upper case in them must match those in Decoder.
QByteArray EncodeProjectPlan(const ProjectPlan& plan, bool includePath)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(kRoot));
    attr(w, QStringLiteral("version"), num(kProjectFileVersion));
    w.writeTextElement(QStringLiteral("Brimel"), plan.interlocked ? QStringLiteral("1") : QStringLiteral("0"));

    if (plan.hasCrop) {
        w.writeStartElement(QStringLiteral("Crop"));
        // The pairs are taken from slots 0-1, 4-5 and 2-3, the same assignment as the slot table
        // in readCrop. Changing one side alone would swap the coronal and sagittal limits.
        attr(w, QStringLiteral("axial_0"), num(plan.cropPercent[0]));
        attr(w, QStringLiteral("axial_1"), num(plan.cropPercent[1]));
        attr(w, QStringLiteral("coronal_0"), num(plan.cropPercent[4]));
        attr(w, QStringLiteral("coronal_1"), num(plan.cropPercent[5]));
        attr(w, QStringLiteral("sagittal_0"), num(plan.cropPercent[2]));
        attr(w, QStringLiteral("sagittal_1"), num(plan.cropPercent[3]));
        w.writeEndElement();
    }
    // The path is written enciphered and is left out when the caller does not want it or there is
    // none; the reader then leaves studyPath as it is in a new plan.
    if (includePath && !plan.studyPath.isEmpty())
        w.writeTextElement(QStringLiteral("path"), Qorin::CryptographyHelper::EncryptVelmoraString(plan.studyPath));
    if (plan.hasVolume) {
        w.writeStartElement(QStringLiteral("Volume"));
        attrVec(w, QStringLiteral("pos_"), plan.volumeCentre);
        attr(w, QStringLiteral("rot_0"), num(plan.volumeRotation.x));
        attr(w, QStringLiteral("rot_1"), num(plan.volumeRotation.y));
        attr(w, QStringLiteral("rot_2"), num(plan.volumeRotation.z));
        attr(w, QStringLiteral("rot_3"), num(plan.volumeRotation.w));
        attr(w, QStringLiteral("zoom"), num(plan.zoom));
        w.writeEndElement();
    }

    for (const PlanNerve& nerve : plan.nerves) {
        w.writeStartElement(QStringLiteral("Nerve"));
        // Both lists should have the same length. Taking the shorter keeps the index within both
        // and lets the count agree with the values written, as readNerve demands.
        const size_t n = std::min(nerve.volumePoints.size(), nerve.panoPoints.size());
        attr(w, QStringLiteral("NervePointCount"), num(int(n)));
        for (size_t i = 0; i < n; ++i) {
            const QString v = QStringLiteral("volume_") + num(int(i)) + QLatin1Char('_');
            const QString p = QStringLiteral("pano_") + num(int(i)) + QLatin1Char('_');
            attr(w, v + QLatin1Char('X'), num(nerve.volumePoints[i].x));
            attr(w, v + QLatin1Char('Y'), num(nerve.volumePoints[i].y));
            attr(w, v + QLatin1Char('Z'), num(nerve.volumePoints[i].z));
            attr(w, p + QLatin1Char('X'), num(nerve.panoPoints[i].x));
            // The lower-case y is the name readNerve looks up; with a capital the value would read
            // back as 0.
            attr(w, p + QLatin1Char('y'), num(nerve.panoPoints[i].y));
            attr(w, p + QLatin1Char('Z'), num(nerve.panoPoints[i].z));
        }
        attr(w, QStringLiteral("NerveRadius"), num(nerve.radius));
        w.writeEndElement();
    }

    if (!plan.curvePoints.empty()) {
        w.writeStartElement(QStringLiteral("Curve"));
        attr(w, QStringLiteral("size"), num(int(plan.curvePoints.size())));
        for (size_t i = 0; i < plan.curvePoints.size(); ++i)
            attrVec(w, QStringLiteral("pos") + num(int(i)) + QLatin1Char('_'), plan.curvePoints[i]);
        // Optional: earlier files lack it and keep the reset band.
        if (plan.curveThickness > 0.0f)
            attr(w, QStringLiteral("thickness"), num(plan.curveThickness));
        w.writeEndElement();
    }

    for (const PlanFixture& f : plan.fixtures) {
        w.writeStartElement(QStringLiteral("Fixture"));
        attr(w, QStringLiteral("index"), num(f.index));
        attr(w, QStringLiteral("info_ID"), f.id);
        attr(w, QStringLiteral("info_product"), f.product);
        attr(w, QStringLiteral("info_platform"), f.platform);
        attr(w, QStringLiteral("info_body"), f.body);
        attr(w, QStringLiteral("info_length"), f.length);
        attr(w, QStringLiteral("info_DisplayAbut"), flag(f.displayAbutment));
        attr(w, QStringLiteral("abut_product"), f.abutProduct);
        attr(w, QStringLiteral("abut_platform"), f.abutPlatform);
        attr(w, QStringLiteral("abut_Angle"), f.abutAngle);
        attr(w, QStringLiteral("abut_Length"), f.abutLength);
        attrVec(w, QStringLiteral("pos_"), f.position);
        for (int k = 0; k < 12; ++k)
            attr(w, QStringLiteral("rot_") + num(k), num(f.rotation[size_t(k)]));
        attrVec(w, QStringLiteral("xDir_"), f.xDir);
        attrVec(w, QStringLiteral("yDir_"), f.yDir);
        attrVec(w, QStringLiteral("zDir_"), f.zDir);
        attrVec(w, QStringLiteral("Apos_"), f.abutmentPosition);
        w.writeEndElement();
    }

    for (const PlanCrown& c : plan.crowns) {
        w.writeStartElement(QStringLiteral("Crown"));
        attr(w, QStringLiteral("indexCrown"), num(c.index));
        attr(w, QStringLiteral("crown_ID"), c.id);
        attr(w, QStringLiteral("crown_LockCrown"), flag(c.lockCrown));
        attr(w, QStringLiteral("crown_ShowCrown"), flag(c.showCrown));
        attrVec(w, QStringLiteral("posCrown_"), c.position);
        for (int k = 0; k < 12; ++k)
            attr(w, QStringLiteral("rotCrown_") + num(k), num(c.rotation[size_t(k)]));
        attrVec(w, QStringLiteral("xDirCrown_"), c.xDir);
        attrVec(w, QStringLiteral("yDirCrown_"), c.yDir);
        attrVec(w, QStringLiteral("zDirCrown_"), c.zDir);
        w.writeEndElement();
    }

    // Written even when the comment is empty, and cleaned by textElement because it is typed text.
    textElement(w, QStringLiteral("Comment"), plan.comment);

    for (int t = 0; t < PlanTabCount; ++t) {
        const PlanTab& tab = plan.tabs[size_t(t)];
        // A tab that is present is written even if none of its views has records, so the reader
        // can set present again.
        if (!tab.present)
            continue;
        w.writeStartElement(QLatin1String(PlanTabElementName(t)));
        // Views in the tab's fixed order, whatever order the plan holds them in.
        for (const QString& name : PlanTabViewNames(t))
            for (const PlanView& view : tab.views)
                if (view.name == name && !view.records.empty()) {
                    w.writeStartElement(name);
                    writeRecords(w, view.records);
                    w.writeEndElement();
                    // One list per view name: the first one with records is written. A second
                    // would replace it on reading, since readTab keeps the last.
                    break;
                }
        w.writeEndElement();
    }

    w.writeEndElement(); // the root; no end of document, as the format has it
    return bytes;
}

// The entry point for reading, with three steps in order of cost: the size, the XML limits, and
// the full decoding. A failure at any step returns false with an error text and leaves the plan
// unchanged.
bool DecodeProjectPlan(const QByteArray& bytes, ProjectPlan& plan, QString& error)
{
    if (bytes.size() > kProjectFileMaxBytes) {
        error = QCoreApplication::translate("ProjectFile", "the file is larger than any project (%1 bytes)").arg(bytes.size());
        return false;
    }
    XmlBounds bounds;
    bounds.maxAttributesPerElement = kMaxAttributesPerElement;
    bounds.maxAttributePairs = kMaxAttributePairs;
    // Has to run before the Decoder. The stream reader takes in a whole start tag with all its
    // attributes before it returns, so the limits in readNerve and readCurve would come too late
    // for an oversized element.
    if (!CheckXmlBounds(bytes, bounds, &error))
        return false;
    Decoder decoder(bytes);
    return decoder.run(plan, error);
}

} // namespace solvane
