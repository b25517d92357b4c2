/*
 * Keeps usage counts across program runs in an XML file by adding this run's counts to the totals
 * saved there. Leaves() holds the ordered table of counters, and an entry's position in it is the
 * index shared by both count arrays, the accessors, the reader and the writer. Callers set their
 * counts first and then call GatherCounters, which lets one merge through per object: ReadLogFile
 * fills the stored counts, then WriteLogFile saves the sums.
 */
#include "Settings/UserLog.h"
#include "Utils/ProgramLog.h"

#include <limits>

#include <QLocale>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/FileRead.h"

namespace {

// One leaf of the file: its containers from outer to inner, and its name.
struct Leaf
{
    QStringList containers;
    // Must be unique in the whole table, because LeafIndex compares the name alone and ignores the
    // containers. Case counts: pa_Arrow and PA_Arrow are different counters.
    QString name;
};

// These spellings become element names in the saved file. After a change the old element is no
// longer recognised and its count restarts from 0.
const QStringList kToolSuffixes = {
    QStringLiteral("Arrow"), QStringLiteral("Circle"), QStringLiteral("Text"),
    QStringLiteral("Distance"), QStringLiteral("Angle"), QStringLiteral("Rect"),
    QStringLiteral("Polygon"), QStringLiteral("Lines"), QStringLiteral("LineProFile")};

// The order fixes the indexes: 0-1 report annotations, 2-8 layouts, 9-12 main view layouts, 13-20
// main view tools, 21-74 the six tool groups, 75 entries in all. Inserting an entry shifts the
// index of those after it.
const QVector<Leaf>& Leaves()
{
    static const QVector<Leaf> leaves = [] {
        QVector<Leaf> l;
        const QStringList reportAnno = {QStringLiteral("Report"), QStringLiteral("Annotation")};
        l.append({reportAnno, QStringLiteral("arrow_count")});
        l.append({reportAnno, QStringLiteral("text_count")});
        for (int i = 1; i <= 7; ++i)
            l.append({{QStringLiteral("Report"), QStringLiteral("LayoutChange")},
                      QStringLiteral("Layout%1").arg(i)});
        const QStringList mainLayout = {QStringLiteral("MainView"), QStringLiteral("Layout")};
        for (const char* n : {"PanoramaView0", "ImplantView", "ThereeByFourView", "MPRView"})
            l.append({mainLayout, QString::fromLatin1(n)});
        for (const char* n : {"Brighteness", "Contrast", "Opacity", "ClippingAxial", "ClippingSagital",
                              "ClippingCoronal", "Clipping", "Filip"})
            l.append({{QStringLiteral("MainView")}, QString::fromLatin1(n)});
        // Each group takes nine indexes from 21 on, so C1_Text is 21 + 2 * 9 + 2 = 41. Groups with
        // the same outer container stand together, which lets the writer open CrossSection just
        // once.
        const QVector<QPair<QStringList, QString>> groups = {
            {{QStringLiteral("PanoramaView")}, QStringLiteral("pa_")},
            {{QStringLiteral("CrossSection"), QStringLiteral("view0")}, QStringLiteral("C0_")},
            {{QStringLiteral("CrossSection"), QStringLiteral("view1")}, QStringLiteral("C1_")},
            {{QStringLiteral("CrossSection"), QStringLiteral("view2")}, QStringLiteral("C2_")},
            {{QStringLiteral("CrossSection"), QStringLiteral("PanoramaTangent")}, QStringLiteral("PT_")},
            {{QStringLiteral("CrossSection"), QStringLiteral("PanoramaAxial")}, QStringLiteral("PA_")}};
        for (const auto& g : groups)
            for (const QString& s : kToolSuffixes)
                l.append({g.first, g.second + s});
        return l;
    }();
    return leaves;
}

int LeafIndex(const QStringRef& name)
{
    const QVector<Leaf>& leaves = Leaves();
    for (int i = 0; i < leaves.size(); ++i)
        if (leaves[i].name == name)
            return i;
    return -1;
}

} // namespace

UserLog::UserLog(QWidget* parent) : QWidget(parent)
{
    setGeometry(500, 0, 16, 16);
    m_nStoredCount.fill(0);
    m_nCurrentCount.fill(0);
    // Ties the table's length to the array size; the check is compiled out when Qt assertions are
    // off.
    Q_ASSERT(Leaves().size() == kCounterCount);
}

UserLog::~UserLog() = default;

QString UserLog::LogFilePath()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("UserLog.xml"));
}

QString UserLog::LeafName(int index)
{
    return index >= 0 && index < kCounterCount ? Leaves()[index].name : QString();
}

void UserLog::SetCurrentCount(int index, int count)
{
    // Replaces the count, it does not add to it; an index outside the table is ignored.
    if (index >= 0 && index < kCounterCount)
        m_nCurrentCount[index] = count;
}

// Gives the count as read from the file, without this run's share, and 0 before the merge or for
// an index outside the table.
int UserLog::GetStoredCount(int index) const
{
    return index >= 0 && index < kCounterCount ? m_nStoredCount[index] : 0;
}

bool UserLog::GatherCounters()
{
    if (m_bMerged) {
        qCDebug(lcProgram) << "Usage log already merged in this run";
        return false;
    }
    // A second merge would count this run twice: stored 10 and current 3 are saved as 13, and
    // reading that back would give 16.
    m_bMerged = true;
    // The counts come in through SetCurrentCount from their sources.
    ReadLogFile();
    return true;
}

void UserLog::ReadLogFile()
{
    // A few dozen counters.
    constexpr qint64 kMaxBytes = 1024 * 1024;
    QByteArray bytes;
    // If the read fails, the stored counts stay as they are and the file is still written below.
    if (solvane::ReadWholeFile(LogFilePath(), &bytes, kMaxBytes)) {
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const int index = LeafIndex(reader.name());
            // Skipping an element does not skip its children, so the loop goes on to find the
            // leaves inside containers.
            if (index < 0)
                continue; // containers, root, date and unknown names
            bool ok = false;
            // Text that is no int, such as "12x" or "3000000000", counts as 0. If a name occurs
            // twice, the last one wins.
            const int value = reader.readElementText().toInt(&ok, 10);
            m_nStoredCount[index] = ok ? value : 0;
        }
    }
    WriteLogFile();
}

void UserLog::WriteLogFile()
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("solvaneViewer_Log"));
    // The containers now open below the root, outermost first.
    QStringList open;
    const QVector<Leaf>& leaves = Leaves();
    for (int i = 0; i < leaves.size(); ++i) {
        const QStringList& want = leaves[i].containers;
        // Counts the outer containers shared with the previous leaf. From CrossSection/view0 to
        // CrossSection/view1 it is 1, so only view0 is closed and view1 opened.
        int common = 0;
        while (common < open.size() && common < want.size() && open[common] == want[common])
            ++common;
        while (open.size() > common) {
            writer.writeEndElement();
            open.removeLast();
        }
        for (int c = common; c < want.size(); ++c) {
            writer.writeStartElement(want[c]);
            open.append(want[c]);
        }
        // Totals stop at the largest count rather than wrapping round.
        const qint64 total = qint64(m_nCurrentCount[i]) + qint64(m_nStoredCount[i]);
        // The sum is formed in 64 bits, so 2147483647 + 5 cannot overflow before it is cut to
        // 2147483647. A negative sum becomes 0.
        const qint64 clamped = qBound<qint64>(0, total, std::numeric_limits<int>::max());
        writer.writeTextElement(leaves[i].name, QString::number(clamped, 10));
    }
    while (!open.isEmpty()) {
        writer.writeEndElement();
        open.removeLast();
    }
    // Taken once so that date and time belong to the same moment, even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    writer.writeStartElement(QStringLiteral("Date"));
    writer.writeTextElement(QStringLiteral("LastLog"),
                            QLocale::c().toString(now.date(), QStringLiteral("yyyy/MM/dd"))
                                + QLocale::c().toString(now.time(), QStringLiteral("/hh:mm:ss")));
    writer.writeEndElement();
    writer.writeEndElement();
    QString reason;
    // A failed save is only logged; GatherCounters still returns true and does not merge again.
    if (!solvane::SaveWholeFile(LogFilePath(), bytes, &reason))
        qWarning().noquote() << "Cannot write the usage log:" << reason;
}
