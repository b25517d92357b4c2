#include <gtest/gtest.h>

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
    std::vector<std::pair<QString, QByteArray>> out;
    const QDir dir(qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QStringLiteral("/tests/Fuzz/corpus/report"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.emplace_back(name, f.readAll());
    }
    return out;
}

class ReportMutator
{
public:
    explicit ReportMutator(uint64_t seed)
        : m_state(seed | 1)
    {
    }

    QByteArray mutate(QByteArray b)
    {
        const int edits = 1 + int(next() % 3);
        for (int e = 0; e < edits; ++e)
            edit(b);
        return b;
    }

private:
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int at(const QByteArray& b) { return b.isEmpty() ? 0 : int(next() % uint64_t(b.size())); }

    void edit(QByteArray& b)
    {
        static const char* const values[] = {"nan", "inf", "-inf", "1e39", "-1e39", "-1", "0", "99999999999",
                                             "2147483648", "-2147483649", "1e-45", "1e308", "", "1001", "8", "#zz"};
        static const char* const markup[] = {"<", ">", "\"", "&", "<!--", "]]>", "/>", "<Layout>3</Layout>",
                                             "<textItem xCoord=\"1\" yCoord=\"1\" f_color=\"red\"/>"};
        switch (next() % 6) {
        case 0:
            if (!b.isEmpty())
                b[at(b)] = char(next() & 0xFF);
            break;
        case 1: {
            int i = at(b);
            while (i < b.size() && !(b[i] >= '0' && b[i] <= '9'))
                ++i;
            int j = i;
            while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == '.' || b[j] == '-' || b[j] == 'e'))
                ++j;
            b.replace(i, j - i, values[next() % (sizeof values / sizeof *values)]);
            break;
        }
        case 2:
            b.remove(at(b), int(next() % 64));
            break;
        case 3: {
            const QByteArray span = b.mid(at(b), int(next() % 256));
            b.insert(at(b), span.repeated(1 + int(next() % 4)));
            break;
        }
        case 4:
            b.truncate(at(b));
            break;
        default:
            b.insert(at(b), markup[next() % (sizeof markup / sizeof *markup)]);
            break;
        }
    }

    uint64_t m_state;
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
        const auto& seed = corpus[size_t(round) % corpus.size()];
        CheckReportInput(mutator.mutate(seed.second), seed.first.toStdString() + " round " + std::to_string(round));
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST(ReportFuzz, LargeHostileInputsAreRefused)
{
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
