/*
 * Turns a ReportRecord into XML bytes and such bytes back into a record. Write puts out texts,
 * arrows, the layout number, the header fields and the image paths under one root element. Read
 * checks size and XML bounds first, then walks the start elements and fills a local record through
 * small attribute readers that return false with a reason. Layout and images are held back until
 * the walk is over, because the layout decides which images count. The caller's record is assigned
 * at the very end, so a refused file leaves it unchanged.
 */
#include "Report/ReportFile.h"

#include "Utils/XmlBounds.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>
#include <cmath>

namespace ReportFile {

namespace {

// Written as digits because ReadFlag reads a number; a word such as "true" would come back as off.
QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Items lie on a page of a few hundred pixels (an arrow's far end may be
// dragged well off it); a place this far out is damage.
constexpr double kMaxCoordinate = 1.0e9;
// The largest f_size accepted: 1000 passes, while 1001 makes Read refuse the whole file.
constexpr int kMaxPointSize = 1000;

// For attributes that must be there: a missing one gives empty text, fails the conversion and is
// reported like a malformed one. On failure *out keeps its value.
bool ReadNumber(const QXmlStreamAttributes& a, const char* name, double* out, QString* reason)
{
    const QStringRef text = a.value(QLatin1String(name));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) {
        *reason = QCoreApplication::translate("ReportFile", "The attribute \"%1\" is not a number.").arg(QLatin1String(name));
        return false;
    }
    // The finite test is needed beside the limit, since "nan" converts successfully and a
    // comparison with NaN is false. The message quotes at most 40 characters of the value.
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
        *reason = QCoreApplication::translate("ReportFile", "The attribute \"%1\" holds %2, which lies outside any page.")
                      .arg(QLatin1String(name), text.toString().left(40));
        return false;
    }
    *out = v;
    return true;
}

// Optional whole numbers: missing or malformed reads as 0; a number outside
// low..high is refused.
bool ReadInt(const QXmlStreamAttributes& a, const char* name, double low, double high, int* out, QString* reason)
{
    const QStringRef text = a.value(QLatin1String(name));
    bool ok = false;
    // Parsed as a double because FormatNumber can write a whole number with an exponent: a zvalue
    // of 1000000 is stored as "1e+06", which an integer parse would reject.
    const double v = text.toDouble(&ok);
    if (!ok) {
        *out = 0;
        return true;
    }
    // Has to come before the cast below, as converting a double that does not fit an int is
    // undefined. The cast then drops the fraction, so 2.7 becomes 2.
    if (!std::isfinite(v) || v < low || v > high) {
        *reason = QCoreApplication::translate("ReportFile", "The attribute \"%1\" holds %2, which is out of range.")
                      .arg(QLatin1String(name), text.toString().left(40));
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

// A missing or malformed flag is off and a non-zero whole number is on. The fraction is cut first,
// so "0.5" reads as off.
bool ReadFlag(const QXmlStreamAttributes& a, const char* name, bool* out, QString* reason)
{
    int v = 0;
    if (!ReadInt(a, name, double(INT_MIN), double(INT_MAX), &v, reason))
        return false;
    *out = v != 0;
    return true;
}

// A missing attribute gives an invalid colour and is refused, so there is no fallback to the
// record's default colour.
bool ReadColor(const QXmlStreamAttributes& a, const char* name, QColor* out, QString* reason)
{
    const QColor c(a.value(QLatin1String(name)).toString());
    if (!c.isValid()) {
        *reason = QCoreApplication::translate("ReportFile", "The attribute \"%1\" is not a colour.").arg(QLatin1String(name));
        return false;
    }
    *out = c;
    return true;
}

} // namespace

// The result bounds the loops over images[4], so it must not exceed 4. An index outside 0..6 gives
// 0, and those loops then do nothing.
int SlotCount(int layout)
{
    if (layout == 0)
        return 1;
    if (layout == 1)
        return 2;
    if (layout >= 2 && layout <= 5)
        return 3;
    if (layout == 6)
        return 4;
    return 0;
}

// Independent of the user's locale, so the decimal sign is a point. 123.4567 becomes "123.457" and
// 1234567 becomes "1.23457e+06".
QString FormatNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Items are written in list order and Read appends them in file order, so the topmost-first order
// survives a round trip.
QByteArray Write(const ReportRecord& record)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("SceneData"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("v1.0"));
    for (const ReportTextRecord& t : record.texts) {
        w.writeEmptyElement(QStringLiteral("textItem"));
        w.writeAttribute(QStringLiteral("xCoord"), FormatNumber(t.x));
        w.writeAttribute(QStringLiteral("yCoord"), FormatNumber(t.y));
        w.writeAttribute(QStringLiteral("zvalue"), FormatNumber(t.zValue));
        w.writeAttribute(QStringLiteral("scale"), FormatNumber(t.scale));
        w.writeAttribute(QStringLiteral("text"), t.text);
        w.writeAttribute(QStringLiteral("f_name"), t.fontFamily);
        w.writeAttribute(QStringLiteral("f_size"), QString::number(t.pointSize));
        w.writeAttribute(QStringLiteral("f_bold"), Flag(t.bold));
        w.writeAttribute(QStringLiteral("f_italic"), Flag(t.italic));
        w.writeAttribute(QStringLiteral("f_underline"), Flag(t.underline));
        w.writeAttribute(QStringLiteral("f_strike"), Flag(t.strikeOut));
        // Stored as "#rrggbb", a form ReadColor takes back; the alpha value is not part of it.
        w.writeAttribute(QStringLiteral("f_color"), t.color.name());
    }
    for (const ReportArrowRecord& a : record.arrows) {
        w.writeEmptyElement(QStringLiteral("Line1"));
        w.writeAttribute(QStringLiteral("xCoord1"), FormatNumber(a.tail.x()));
        w.writeAttribute(QStringLiteral("yCoord1"), FormatNumber(a.tail.y()));
        w.writeAttribute(QStringLiteral("xCoord2"), FormatNumber(a.head.x()));
        w.writeAttribute(QStringLiteral("yCoord2"), FormatNumber(a.head.y()));
        w.writeAttribute(QStringLiteral("a_color"), a.color.name());
    }
    // Index 0 is stored as "1" and 6 as "7". Outside that range the element is left out, and Read
    // refuses a file without it.
    if (record.layout >= 0 && record.layout <= 6)
        w.writeTextElement(QStringLiteral("Layout"), QString::number(record.layout + 1));
    w.writeStartElement(QStringLiteral("textBox"));
    const ReportHeaderRecord& h = record.header;
    w.writeTextElement(QStringLiteral("PatientName"), h.patientName);
    w.writeTextElement(QStringLiteral("ID"), h.id);
    w.writeTextElement(QStringLiteral("Age"), h.age);
    w.writeTextElement(QStringLiteral("Gender"), h.gender);
    w.writeTextElement(QStringLiteral("Date"), h.date);
    w.writeTextElement(QStringLiteral("kvp"), h.kvp);
    w.writeTextElement(QStringLiteral("mA"), h.mA);
    w.writeTextElement(QStringLiteral("Comment"), h.comment);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("graphic"));
    const int slotCount = SlotCount(record.layout);
    for (int i = 0; i < slotCount; ++i) {
        // Tests for null, not for empty: a present but empty path gets an empty element, an absent
        // one gets none. Slot index 0 is written as image1.
        if (!record.images[i].isNull())
            w.writeTextElement(QStringLiteral("image%1").arg(i + 1), record.images[i]);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The root's end tag closes the file without a line feed.
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

// Passing a null reason is allowed. On false, *out has not been touched.
bool Read(const QByteArray& bytes, ReportRecord* out, QString* reason)
{
    // Stands in for a missing reason, so the code below and the attribute readers can write
    // through the pointer without a check.
    QString dummy;
    if (!reason)
        reason = &dummy;
    if (bytes.size() > kMaxFileBytes) {
        *reason = QCoreApplication::translate("ReportFile", "The file is larger than any report page.");
        return false;
    }
    solvane::XmlBounds bounds;
    // Well above what Write produces, which is 12 attributes on a textItem.
    bounds.maxAttributesPerElement = 64;
    // 16,777,216 * 64 = 1,073,741,824. The multiplication is done in 64 bits because doubling the
    // file limit would already overflow an int.
    bounds.maxAttributePairs = qint64(kMaxFileBytes) * 64;
    if (!solvane::CheckXmlBounds(bytes, bounds, reason))
        return false;
    ReportRecord r;
    QString layoutText;
    // Elements are accepted in any order, so an image may arrive before the layout that decides
    // whether its slot is shown.
    QString images[4];
    bool rootSeen = false;
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = x.name();
        // The first element must be the root. Later ones are matched by name alone, whatever their
        // depth.
        if (!rootSeen) {
            rootSeen = true;
            if (name != QLatin1String("SceneData")) {
                *reason = QCoreApplication::translate("ReportFile", "The file is not a report page.");
                return false;
            }
            continue;
        }
        const QXmlStreamAttributes a = x.attributes();
        if (name == QLatin1String("textItem")) {
            ReportTextRecord t;
            // Position and colour are required, and a bad one refuses the whole file. The numbers
            // and flags read next fall back to 0 when missing or malformed.
            if (!ReadNumber(a, "xCoord", &t.x, reason) || !ReadNumber(a, "yCoord", &t.y, reason)
                || !ReadColor(a, "f_color", &t.color, reason))
                return false;
            int z = 0;
            if (!ReadInt(a, "zvalue", double(INT_MIN), double(INT_MAX), &z, reason)
                || !ReadInt(a, "f_size", double(INT_MIN), double(kMaxPointSize), &t.pointSize, reason)
                || !ReadFlag(a, "f_bold", &t.bold, reason) || !ReadFlag(a, "f_italic", &t.italic, reason)
                || !ReadFlag(a, "f_underline", &t.underline, reason) || !ReadFlag(a, "f_strike", &t.strikeOut, reason))
                return false;
            t.zValue = z;
            t.scale = 1; // written for the record, not read back
            t.text = a.value(QLatin1String("text")).toString();
            t.fontFamily = a.value(QLatin1String("f_name")).toString();
            r.texts.append(t);
        } else if (name == QLatin1String("Line1")) {
            ReportArrowRecord ar;
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!ReadNumber(a, "xCoord1", &x1, reason) || !ReadNumber(a, "yCoord1", &y1, reason)
                || !ReadNumber(a, "xCoord2", &x2, reason) || !ReadNumber(a, "yCoord2", &y2, reason)
                || !ReadColor(a, "a_color", &ar.color, reason))
                return false;
            ar.tail = QPointF(x1, y1);
            ar.head = QPointF(x2, y2);
            r.arrows.append(ar);
        } else {
            // The order is tied to the code below: 0 to 7 match fields[], 8 is the layout and 9 to
            // 12 are the images. A new name needs the loop count and those limits changed with it.
            static const char* const header[] = {"PatientName", "ID", "Age", "Gender", "Date", "kvp", "mA",
                                                 "Comment", "Layout", "image1", "image2", "image3", "image4"};
            int which = -1;
            for (int i = 0; i < 13; ++i) {
                if (name == QLatin1String(header[i])) {
                    which = i;
                    break;
                }
            }
            // Unknown elements are passed over, but their children still come up in the loop. This
            // is how the fields inside textBox and graphic are reached.
            if (which < 0)
                continue;
            // Moves the reader to the end tag, after which name must no longer be used, as it
            // refers to the reader's current token. A child element inside the text raises an
            // error, reported after the loop.
            const QString text = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (x.hasError())
                break;
            QString* fields[] = {&r.header.patientName, &r.header.id, &r.header.age, &r.header.gender,
                                 &r.header.date, &r.header.kvp, &r.header.mA, &r.header.comment};
            // A repeated element overwrites the earlier value. Null image text is made an empty
            // string, so a present image differs from an absent one.
            if (which < 8)
                *fields[which] = text;
            else if (which == 8)
                layoutText = text;
            else
                images[which - 9] = text.isNull() ? QString(QLatin1String("")) : text;
        }
    }
    // atEnd() is also true after an error, so leaving the loop does not yet mean the file was read
    // whole.
    if (x.hasError()) {
        *reason = x.error() == QXmlStreamReader::PrematureEndOfDocumentError
            ? QCoreApplication::translate("ReportFile", "The file ends before the report does.")
            : QCoreApplication::translate("ReportFile", "The file is damaged (line %1: %2).").arg(x.lineNumber()).arg(x.errorString());
        return false;
    }
    if (!rootSeen) {
        *reason = QCoreApplication::translate("ReportFile", "The file is empty.");
        return false;
    }
    bool ok = false;
    // Missing text fails the conversion and is refused like 0 or 8. A stored "7" becomes index 6.
    const int layout = layoutText.trimmed().toInt(&ok);
    if (!ok || layout < 1 || layout > 7) {
        *reason = QCoreApplication::translate("ReportFile", "The file names no page layout from 1 to 7.");
        return false;
    }
    r.layout = layout - 1;
    // Images beyond the layout's slots are dropped: a stored layout "2" is index 1 with two slots,
    // so image3 is ignored.
    const int slotCount = SlotCount(r.layout);
    for (int i = 0; i < slotCount; ++i) {
        // An empty third or fourth slot stays empty.
        if (i >= 2 && images[i].isEmpty())
            continue;
        r.images[i] = images[i];
    }
    *out = r;
    return true;
}

} // namespace ReportFile
