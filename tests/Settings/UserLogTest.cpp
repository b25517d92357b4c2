/*
 * Tests how the counts of one program run are merged into the totals kept in UserLog.xml below the
 * base folder. UserLog is given no path, so each test creates its TempBase before the log. It then
 * sets counts by index or plants a file by hand, calls GatherCounters or ReadLogFile, and reads
 * the file back. LeafName links a counter's index to its element in the file.
 */
#include <limits>

#include <QDateTime>
#include <QDomDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "Settings/SettingsTestUtil.h"
#include "Settings/UserLog.h"

using namespace solvane::test;

namespace {

// Takes the first element of that name at any depth. A missing element gives a null string, which
// compares equal to the text of an empty one.
QString LeafText(const QByteArray& xml, const QString& name)
{
    QDomDocument doc;
    doc.setContent(xml);
    const QDomNodeList nodes = doc.elementsByTagName(name);
    return nodes.isEmpty() ? QString() : nodes.at(0).toElement().text();
}

QString LogPath(const TempBase& base)
{
    return base.filePath(QStringLiteral("UserLog.xml"));
}

} // namespace

TEST(UserLog, FirstMergeWritesTheCurrentCountsBelowTheBaseFolder)
{
    TempBase base;
    UserLog log;
    // Counting from 1 gives each leaf its own value, and none equals the 0 of a counter that was
    // not set.
    for (int i = 0; i < UserLog::kCounterCount; ++i)
        log.SetCurrentCount(i, i + 1);
    EXPECT_TRUE(log.GatherCounters());

    const QByteArray xml = ReadFile(LogPath(base));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("solvaneViewer_Log"));
    for (int i = 0; i < UserLog::kCounterCount; ++i)
        EXPECT_EQ(LeafText(xml, UserLog::LeafName(i)), QString::number(i + 1)) << i;

    // Spellings and nesting the file has always had.
    EXPECT_EQ(UserLog::LeafName(0), QStringLiteral("arrow_count"));
    EXPECT_EQ(UserLog::LeafName(11), QStringLiteral("ThereeByFourView"));
    EXPECT_EQ(UserLog::LeafName(20), QStringLiteral("Filip"));
    EXPECT_EQ(UserLog::LeafName(21), QStringLiteral("pa_Arrow"));
    EXPECT_EQ(UserLog::LeafName(74), QStringLiteral("PA_LineProFile"));
    // LeafText finds a leaf wherever it stands, so the nesting has to be checked through the
    // parent node.
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("Layout1")).at(0).parentNode().nodeName(),
              QStringLiteral("LayoutChange"));
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("view2")).at(0).parentNode().nodeName(),
              QStringLiteral("CrossSection"));
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("Brighteness")).at(0).parentNode().nodeName(),
              QStringLiteral("MainView"));

    const QString last = LeafText(xml, QStringLiteral("LastLog"));
    // A slash, not a blank, separates the day from the time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}/\\d{2}:\\d{2}:\\d{2}$")).match(last).hasMatch())
        << last.toStdString();
    EXPECT_FALSE(xml.endsWith('\n'));
}

TEST(UserLog, MergesOnceIntoTheStoredTotals)
{
    TempBase base;
    {
        UserLog first;
        first.SetCurrentCount(0, 3);
        first.SetCurrentCount(30, 5);
        ASSERT_TRUE(first.GatherCounters());
    }
    UserLog second;
    second.SetCurrentCount(0, 2);
    ASSERT_TRUE(second.GatherCounters());
    EXPECT_FALSE(second.GatherCounters()); // would count this run twice

    const QByteArray xml = ReadFile(LogPath(base));
    // Counter 0 adds up to 3 + 2 = 5, counter 30 keeps its 5 though the second run did not use it,
    // and counter 1 is written as 0 though neither run set it.
    EXPECT_EQ(LeafText(xml, UserLog::LeafName(0)), QStringLiteral("5"));
    EXPECT_EQ(LeafText(xml, UserLog::LeafName(30)), QStringLiteral("5"));
    EXPECT_EQ(LeafText(xml, UserLog::LeafName(1)), QStringLiteral("0"));
}

TEST(UserLog, LeavesAreReadByNameWhereverTheyStand)
{
    struct Case
    {
        const char* name;
        const char* xml;
        int index;
        int expected;
    };
    const Case cases[] = {
        {"other root and order", "<Log><Filip>7</Filip><arrow_count>2</arrow_count></Log>", 20, 7},
        {"under another container", "<Log><Somewhere><C1_Lines>4</C1_Lines></Somewhere></Log>", 46, 4},
        {"straight after a container", "<Log><Report><LayoutChange><Layout1>9</Layout1></LayoutChange></Report></Log>", 2, 9},
        {"not a number", "<Log><Contrast>many</Contrast></Log>", 14, 0},
        {"twice, last wins", "<Log><Opacity>1</Opacity><Opacity>6</Opacity></Log>", 15, 6},
        {"damaged after the leaf", "<Log><Clipping>8</Clipping><Broken", 19, 8},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the file of one case out of the next.
        TempBase base;
        ASSERT_TRUE(WriteFile(LogPath(base), QByteArray(c.xml)));
        UserLog log;
        log.ReadLogFile();
        EXPECT_EQ(log.GetStoredCount(c.index), c.expected) << c.name;
        // Reading also rewrites the file. LeafText takes the first match, so in the "twice" case a
        // 6 shows that the leading leaf no longer holds 1, and in the damaged case the file must
        // parse again.
        EXPECT_EQ(LeafText(ReadFile(LogPath(base)), UserLog::LeafName(c.index)), QString::number(c.expected))
            << c.name;
    }
}

TEST(UserLog, TotalsStopAtTheLargestCount)
{
    TempBase base;
    // The stored total is one below the largest int, so adding 10 would overflow. The sum must
    // stay at 2147483647 and not wrap round to a negative number.
    ASSERT_TRUE(WriteFile(LogPath(base), QStringLiteral("<Log><MPRView>%1</MPRView></Log>")
                                             .arg(std::numeric_limits<int>::max() - 1)
                                             .toUtf8()));
    UserLog log;
    log.SetCurrentCount(12, 10);
    log.GatherCounters();
    EXPECT_EQ(LeafText(ReadFile(LogPath(base)), QStringLiteral("MPRView")),
              QString::number(std::numeric_limits<int>::max()));
}
