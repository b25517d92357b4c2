/*
 * Pins down the XML form of a report page: what ReportFile::Write puts out, what ReportFile::Read
 * takes back and what it refuses. SampleRecord feeds the writer, and the written bytes are
 * compared with a literal, read back, or cut in half to make a damaged file. Other pages are typed
 * by hand so that a single rule can be tried alone. A refused page must give a reason and leave
 * the caller's record as it was. Layouts count from 0 in the record and from 1 in the file.
 */
#include <gtest/gtest.h>

#include "fixtures/CommaLocale.h"
#include "Report/ReportFile.h"

namespace {

// The values are picked to make the writer's rules visible: 123.4567 has one digit too many,
// 1234567 needs an exponent, and the text and the comment hold characters that XML must escape.
// Italic and strike are left at their defaults, which are written as 0.
ReportRecord SampleRecord()
{
    ReportRecord r;
    ReportTextRecord t;
    t.x = 123.4567;
    t.y = 45.5;
    t.zValue = 1000;
    t.scale = 2;
    t.text = QStringLiteral("upper\nlower <&>");
    t.fontFamily = QStringLiteral("Verdana");
    t.pointSize = 12;
    t.bold = true;
    t.underline = true;
    t.color = QColor(255, 0, 0);
    r.texts << t;
    ReportArrowRecord a;
    a.tail = QPointF(1234567, 0.5);
    a.head = QPointF(120, 100);
    a.color = QColor(0, 255, 0);
    r.arrows << a;
    // Zero-based: 6 is written as <Layout>7</Layout>, the one layout in which the fourth image
    // counts.
    r.layout = 6;
    r.header = {QStringLiteral("Doe^Jane"), QStringLiteral("P-001"), QStringLiteral("041Y"), QStringLiteral("F"),
                QStringLiteral("20240102"), QStringLiteral("90"), QStringLiteral("10"),
                QStringLiteral("36 <p> 37 & <b>")};
    // images[1] is left null on purpose: no <image2> is written, and the later slots keep their
    // own numbers.
    r.images[0] = QStringLiteral("/c/one.jpg");
    r.images[2] = QStringLiteral("/c/three.png");
    r.images[3] = QStringLiteral("/c/four.jpg");
    return r;
}

} // namespace

// The whole output is compared, so attribute order, the four-space indent and the missing newline
// at the end are all part of the format. The line break in the text must go out as &#10;, because
// an XML parser turns a bare newline inside an attribute into a space.
TEST(ReportFile, WritesTheGoldenLayout)
{
    // The same bytes are expected under each locale in the list. A writer that followed a decimal
    // comma would give 45,5 for 45.5.
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SceneData version=\"v1.0\">\n"
            "    <textItem xCoord=\"123.457\" yCoord=\"45.5\" zvalue=\"1000\" scale=\"2\" "
            "text=\"upper&#10;lower &lt;&amp;&gt;\" f_name=\"Verdana\" f_size=\"12\" f_bold=\"1\" f_italic=\"0\" "
            "f_underline=\"1\" f_strike=\"0\" f_color=\"#ff0000\"/>\n"
            "    <Line1 xCoord1=\"1.23457e+06\" yCoord1=\"0.5\" xCoord2=\"120\" yCoord2=\"100\" a_color=\"#00ff00\"/>\n"
            "    <Layout>7</Layout>\n"
            "    <textBox>\n"
            "        <PatientName>Doe^Jane</PatientName>\n"
            "        <ID>P-001</ID>\n"
            "        <Age>041Y</Age>\n"
            "        <Gender>F</Gender>\n"
            "        <Date>20240102</Date>\n"
            "        <kvp>90</kvp>\n"
            "        <mA>10</mA>\n"
            "        <Comment>36 &lt;p&gt; 37 &amp; &lt;b&gt;</Comment>\n"
            "    </textBox>\n"
            "    <graphic>\n"
            "        <image1>/c/one.jpg</image1>\n"
            "        <image3>/c/three.png</image3>\n"
            "        <image4>/c/four.jpg</image4>\n"
            "    </graphic>\n"
            "</SceneData>");
        EXPECT_EQ(QString::fromUtf8(ReportFile::Write(SampleRecord())), expected);
    }
}

// The form is that of printf's %g: trailing zeros are dropped, and an exponent appears once six
// digits no longer reach the units, so 1234567 becomes 1.23457e+06. Small values switch as well,
// 0.00001 to 1e-05.
TEST(ReportFile, NumbersUseSixSignificantDigits)
{
    const struct { double v; const char* text; } cases[] = {
        {120.0, "120"}, {45.5, "45.5"}, {123.4567, "123.457"}, {1000, "1000"}, {1234567, "1.23457e+06"},
        {0.00001, "1e-05"}, {-3.9, "-3.9"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportFile::FormatNumber(c.v), QLatin1String(c.text)) << c.v;
}

TEST(ReportFile, ReadsBackWhatItWrote)
{
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        const ReportRecord in = SampleRecord();
        ReportRecord out;
        QString reason;
        ASSERT_TRUE(ReportFile::Read(ReportFile::Write(in), &out, &reason)) << reason.toStdString();
        ASSERT_EQ(out.texts.size(), 1);
        // Compared with the rounded number, not with in: 123.4567 went into the file as 123.457,
        // so a round trip keeps six digits only.
        EXPECT_DOUBLE_EQ(out.texts[0].x, 123.457);
        EXPECT_DOUBLE_EQ(out.texts[0].y, 45.5);
        EXPECT_EQ(out.texts[0].zValue, 1000);
        EXPECT_EQ(out.texts[0].scale, 1); // written, not read
        EXPECT_EQ(out.texts[0].text, in.texts[0].text);
        EXPECT_TRUE(out.texts[0].bold);
        EXPECT_FALSE(out.texts[0].italic);
        EXPECT_EQ(out.texts[0].color, QColor(255, 0, 0));
        ASSERT_EQ(out.arrows.size(), 1);
        EXPECT_EQ(out.arrows[0].head, QPointF(120, 100));
        EXPECT_EQ(out.arrows[0].color, QColor(0, 255, 0));
        EXPECT_EQ(out.layout, 6);
        EXPECT_EQ(out.header.comment, QStringLiteral("36 <p> 37 & <b>"));
        EXPECT_EQ(out.images[0], in.images[0]);
        // A slot without an element comes back null, which differs from a slot that is present but
        // empty.
        EXPECT_TRUE(out.images[1].isNull());
        EXPECT_EQ(out.images[3], in.images[3]);
    }
}

TEST(ReportFile, WritesOnlyTheSlotsOfTheLayout)
{
    ReportRecord r = SampleRecord();
    // Layout index 0 has one slot. The record still holds paths at 2 and 3, but they are left out
    // of the file, so a page saved in a smaller layout does not carry them.
    r.layout = 0;
    const QString text = QString::fromUtf8(ReportFile::Write(r));
    EXPECT_TRUE(text.contains(QLatin1String("<image1>")));
    EXPECT_FALSE(text.contains(QLatin1String("<image3>")));
    EXPECT_FALSE(text.contains(QLatin1String("<image4>")));
}

TEST(ReportFile, RefusesDamagedFilesWithAReason)
{
    const QByteArray good = ReportFile::Write(SampleRecord());
    // Apart from the cases that are no complete XML, these are well-formed pages with one thing
    // wrong each. Layout 8 is one past the highest number, and a missing Layout is refused rather
    // than given a default.
    const struct { const char* what; QByteArray bytes; } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"another root", QByteArray("<ProjectSaveData><Layout>1</Layout></ProjectSaveData>")},
        {"no layout", QByteArray("<SceneData><textBox/></SceneData>")},
        {"layout 8", QByteArray("<SceneData><Layout>8</Layout></SceneData>")},
        {"bad number", QByteArray("<SceneData><Line1 xCoord1=\"x\" yCoord1=\"0\" xCoord2=\"0\" yCoord2=\"0\" "
                                  "a_color=\"#00ff00\"/><Layout>1</Layout></SceneData>")},
        {"bad colour", QByteArray("<SceneData><textItem xCoord=\"1\" yCoord=\"2\" f_color=\"nocolour\"/>"
                                  "<Layout>1</Layout></SceneData>")},
        {"element in a text", QByteArray("<SceneData><Layout>1</Layout><Comment>a<b/>c</Comment></SceneData>")},
        {"not xml", QByteArray("\x89PNG\r\n\x1a\n")},
    };
    for (const auto& c : cases) {
        ReportRecord out;
        // A marker for an untouched record: the layouts named in the table would read as 0, 6 or
        // 7, so a reader that filled the record before it had accepted the page would change the
        // 4.
        out.layout = 4;
        QString reason;
        EXPECT_FALSE(ReportFile::Read(c.bytes, &out, &reason)) << c.what;
        EXPECT_FALSE(reason.isEmpty()) << c.what;
        EXPECT_EQ(out.layout, 4) << c.what; // the record is left alone
    }
}

TEST(ReportFile, SlotRulesOfTheReader)
{
    // An empty third slot stays empty, an empty first slot is present but
    // empty; a fourth slot counts only in layout 7.
    ReportRecord out;
    // The fourth image comes before the Layout element, so its path can be judged only once the
    // layout is known. Layout 3 reads as index 2, and the path is dropped. The null reason pointer
    // shows that a caller may do without the text.
    ASSERT_TRUE(ReportFile::Read("<SceneData><image4>/x/4.jpg</image4><Layout>3</Layout><graphic><image1></image1>"
                                 "<image3></image3></graphic></SceneData>",
                                 &out, nullptr));
    EXPECT_EQ(out.layout, 2);
    // Both checks are needed, since isEmpty is also true for a null string.
    EXPECT_FALSE(out.images[0].isNull());
    EXPECT_TRUE(out.images[0].isEmpty());
    EXPECT_TRUE(out.images[2].isNull());
    EXPECT_TRUE(out.images[3].isNull());
}

// Values no page can hold are refused with the attribute they sit in, never
// cast or placed; the whole-number fields keep reading as before.
TEST(ReportFile, HostileValuesAreRefusedWithTheirAttribute)
{
    // Wraps the items in a page that is otherwise acceptable, so a refusal comes from the items.
    const auto page = [](const QByteArray& items) {
        return "<SceneData version=\"v1.0\">" + items + "<Layout>1</Layout></SceneData>";
    };
    // Place and colour are valid here; a case either adds one attribute or replaces one of these.
    const auto text = [](const QByteArray& attrs) {
        return "<textItem xCoord=\"10\" yCoord=\"20\" f_color=\"#ff0000\" " + attrs + "/>";
    };
    // An acceptable arrow. It is const and replace edits in place, so the table changes copies of
    // it.
    const QByteArray line = "<Line1 xCoord1=\"1\" yCoord1=\"2\" xCoord2=\"3\" yCoord2=\"4\" a_color=\"#00ff00\"/>";
    // The names run from v0 to v99 because XML forbids repeating an attribute; with equal names
    // the item would fail as malformed instead.
    QByteArray manyValues = "<textItem";
    for (int i = 0; i < 100; ++i)
        manyValues += " v" + QByteArray::number(i) + "=\"1\"";
    manyValues += "/>";
    const struct
    {
        const char* what;
        QByteArray bytes;
        // Words the reason must contain: the attribute at fault, or the element or general cause
        // where no single attribute is to blame. The value 1e39 is finite as a double but beyond
        // the largest float, about 3.4e38.
        const char* named;
    } cases[] = {
        {"NaN place", page(text("").replace("xCoord=\"10\"", "xCoord=\"nan\"")), "xCoord"},
        {"infinite place", page(text("").replace("yCoord=\"20\"", "yCoord=\"inf\"")), "yCoord"},
        {"place beyond any page", page(text("").replace("xCoord=\"10\"", "xCoord=\"1e39\"")), "xCoord"},
        {"arrow end at minus infinity", page(QByteArray(line).replace("xCoord2=\"3\"", "xCoord2=\"-inf\"")),
         "xCoord2"},
        {"arrow end NaN", page(QByteArray(line).replace("yCoord1=\"2\"", "yCoord1=\"NaN\"")), "yCoord1"},
        {"font size 1e39", page(text("f_size=\"1e39\"")), "f_size"},
        {"font size NaN", page(text("f_size=\"nan\"")), "f_size"},
        {"font size 2000", page(text("f_size=\"2000\"")), "f_size"},
        {"stacking order -1e300", page(text("zvalue=\"-1e300\"")), "zvalue"},
        {"bold flag 1e39", page(text("f_bold=\"1e39\"")), "f_bold"},
        {"strike flag infinite", page(text("f_strike=\"-inf\"")), "f_strike"},
        {"an item of a hundred values", page(manyValues), "textItem"},
        {"a document type", "<!DOCTYPE SceneData>" + page(""), "document type"},
        {"larger than any page", page(QByteArray(17 * 1024 * 1024, ' ')), "larger"},
    };
    for (const auto& c : cases) {
        ReportRecord out;
        out.layout = 4;
        QString reason;
        EXPECT_FALSE(ReportFile::Read(c.bytes, &out, &reason)) << c.what;
        EXPECT_TRUE(reason.contains(QLatin1String(c.named))) << c.what << ": " << reason.toStdString();
        EXPECT_EQ(out.layout, 4) << c.what;
    }

    // A font sized in pixels is written as -1; a size that is no number reads as none.
    const struct
    {
        QByteArray size;
        // The size expected after reading. The word abc gives 0 while nan is refused above, and
        // 1000 is kept while 2000 is refused.
        int pointSize;
    } kept[] = {{"-1", -1}, {"abc", 0}, {"12", 12}, {"1000", 1000}};
    for (const auto& k : kept) {
        ReportRecord out;
        QString reason;
        ASSERT_TRUE(ReportFile::Read(page(text("f_size=\"" + k.size + "\"")), &out, &reason))
            << k.size.constData() << ": " << reason.toStdString();
        // Stops the test before texts[0] is read from an empty list.
        ASSERT_EQ(out.texts.size(), 1);
        EXPECT_EQ(out.texts[0].pointSize, k.pointSize) << k.size.constData();
    }
}
