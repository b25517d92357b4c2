/*
 * Feeds bytes to the report page reader and judges only what comes back, so a crash or hang shows
 * up as the test run itself dying. Corpus files go in unchanged first, then 3000 mutated copies,
 * all through the one check that reads a page, inspects its numbers and writes it out to be read
 * again. A second test builds two oversized pages in memory. Mutator seeds are constants, so a
 * failing round number points to the same input on the next run.
 */
#include <gtest/gtest.h>

#include "FuzzSupport.h"

#include "Report/ReportFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <vector>

// The report page reader against its corpus and a fixed run of mutations:
// every page is refused with a reason or read into finite places and sane
// font sizes that write back to a page the reader takes again.
namespace {

std::vector<std::pair<QString, QByteArray>> ReportCorpus()
{
    return fuzz::ReadCorpus(QStringLiteral("report"));
}

class ReportMutator : public fuzz::TextMutator
{
public:
    explicit ReportMutator(uint64_t seed)
        : TextMutator(seed,
                      {"nan", "inf", "-inf", "1e39", "-1e39", "-1", "0", "99999999999", "2147483648", "-2147483649",
                       "1e-45", "1e308", "", "1001", "8", "#zz"},
                      {"<", ">", "\"", "&", "<!--", "]]>", "/>", "<Layout>3</Layout>",
                       "<textItem xCoord=\"1\" yCoord=\"1\" f_color=\"red\"/>"},
                      256)
    {
    }
};

void CheckReportInput(const QByteArray& bytes, const std::string& what)
{
    ReportRecord record;
    QString reason;
    if (!ReportFile::Read(bytes, &record, &reason)) {
        EXPECT_FALSE(reason.isEmpty()) << what;
        return;
    }
    for (const ReportTextRecord& t : record.texts) {
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.zValue)) << what;
        EXPECT_LE(t.pointSize, 1000) << what;
    }
    for (const ReportArrowRecord& a : record.arrows)
        EXPECT_TRUE(std::isfinite(a.tail.x()) && std::isfinite(a.tail.y()) && std::isfinite(a.head.x())
                    && std::isfinite(a.head.y()))
            << what;
    // The second read only has to succeed; its record is not compared with the first. Reusing the
    // reason lets a failure print why the rewritten page was refused.
    ReportRecord again;
    EXPECT_TRUE(ReportFile::Read(ReportFile::Write(record), &again, &reason)) << what << ": " << reason.toStdString();
}

} // namespace

TEST(ReportFuzz, CorpusAndItsMutationsAreReadOrRefused)
{
    const auto corpus = ReportCorpus();
    ASSERT_FALSE(corpus.empty()) << "no corpus below SOLVANE_SOURCE_DIR";
    for (const auto& entry : corpus)
        CheckReportInput(entry.second, entry.first.toStdString());

    ReportMutator mutator(0xacce55);
    for (int round = 0; round < 3000; ++round) {
        // Takes the seeds in turn, each time from the untouched corpus bytes, so mutations don't
        // pile up across rounds. With 5 seeds, round 7 mutates entry 2.
        const auto& seed = corpus[size_t(round) % corpus.size()];
        CheckReportInput(mutator.mutate(seed.second), seed.first.toStdString() + " round " + std::to_string(round));
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST(ReportFuzz, LargeHostileInputsAreRefused)
{
    // The counter keeps the attribute names distinct: XML forbids repeating one in an element, and
    // a repeat would be a different reason to refuse the page.
    QByteArray wide = "<SceneData><textItem";
    for (int i = 0; i < 150000; ++i)
        wide += " a" + QByteArray::number(i) + "=\"0\"";
    wide += "/><Layout>1</Layout></SceneData>";
    const QByteArray large = "<SceneData><Layout>1</Layout><Comment>" + QByteArray(20 * 1024 * 1024, 'x')
        + "</Comment></SceneData>";
    for (const QByteArray& bytes : {wide, large}) {
        ReportRecord record;
        QString reason;
        EXPECT_FALSE(ReportFile::Read(bytes, &record, &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
}
