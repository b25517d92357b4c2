#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

// The report page as stored: the XML file beside the page picture. The page
// is turned into a record and the record into bytes; bytes are read into a
// record that is checked whole before the page is touched.
struct ReportTextRecord
{
    double x = 0;
    double y = 0;
    double zValue = 0;
    double scale = 1;
    QString text;
    QString fontFamily;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
};

struct ReportArrowRecord
{
    QPointF tail; // the far end ("xCoord1", "yCoord1")
    QPointF head; // the item's position ("xCoord2", "yCoord2")
    QColor color = QColor(0, 255, 0);
};

struct ReportHeaderRecord
{
    QString patientName, id, age, gender, date, kvp, mA, comment;
};

struct ReportRecord
{
    QList<ReportTextRecord> texts;  // topmost first
    QList<ReportArrowRecord> arrows; // topmost first
    int layout = 0;                  // index 0..6; stored as 1..7
    ReportHeaderRecord header;
    // Current image of slots 1..4; a slot the layout does not show, or one
    // without an image, is absent (isNull()). An empty but present path is
    // kept as an empty, non-null string.
    QString images[4];
};

namespace ReportFile {

// Slots a layout index shows: 1, 2, 3 (layouts 3 to 6) or 4.
int SlotCount(int layout);

// Number text as the file writes it: 6 significant digits, %g style.
QString FormatNumber(double value);

QByteArray Write(const ReportRecord& record);

// The most a report page's file holds: a page with hundreds of notes is a
// few hundred kilobytes.
constexpr int kMaxFileBytes = 16 * 1024 * 1024;

// False with a reason when the bytes are not a whole, well-formed report.
bool Read(const QByteArray& bytes, ReportRecord* record, QString* reason);

} // namespace ReportFile
