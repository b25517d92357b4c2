#include <gtest/gtest.h>

#include "FuzzSupport.h"

#include "Project/ProjectPlan.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <vector>

using namespace solvane;

// The project reader against its corpus and a fixed run of mutations of it:
// every input is either refused with a reason or read into a plan that
// writes back to bytes the reader takes again, and none crashes, hangs or
// trips the sanitizers.
namespace {

std::vector<std::pair<QString, QByteArray>> ProjectCorpus()
{
    return fuzz::ReadCorpus(QStringLiteral("project"));
}

class ProjectMutator : public fuzz::TextMutator
{
public:
    explicit ProjectMutator(uint64_t seed)
        : TextMutator(seed,
                      {"nan", "inf", "-inf", "1e39", "-1e39", "-1", "0", "99999999999", "2147483648", "-2147483649",
                       "1e-45", "1e308", "", "2000", "2001", "10001", "0x10", " 1 "},
                      {"<", ">", "\"", "&", "&amp;", "<!--", "-->", "]]>", "/>", "</a>",
                       "<Nerve NervePointCount=\"2\"/>", "<count>5</count>", "_"},
                      256)
    {
    }
};

void CheckProjectInput(const QByteArray& bytes, const std::string& what)
{
    ProjectPlan plan;
    QString error;
    if (!DecodeProjectPlan(bytes, plan, error)) {
        EXPECT_FALSE(error.isEmpty()) << what;
        return;
    }
    // What was read can be saved and read again, unchanged.
    const QByteArray again = EncodeProjectPlan(plan, true);
    ProjectPlan second;
    ASSERT_TRUE(DecodeProjectPlan(again, second, error)) << what << ": " << error.toStdString();
    EXPECT_EQ(EncodeProjectPlan(second, true), again) << what;
}

} // namespace

TEST(ProjectFuzz, CorpusAndItsMutationsAreReadOrRefused)
{
    const auto corpus = ProjectCorpus();
    ASSERT_FALSE(corpus.empty()) << "no corpus below SOLVANE_SOURCE_DIR";
    for (const auto& entry : corpus)
        CheckProjectInput(entry.second, entry.first.toStdString());

    ProjectMutator mutator(0x5eed38);
    for (int round = 0; round < 3000; ++round) {
        const auto& seed = corpus[size_t(round) % corpus.size()];
        QByteArray input = mutator.mutate(seed.second);
        CheckProjectInput(input, seed.first.toStdString() + " round " + std::to_string(round));
        if (::testing::Test::HasFailure())
            break; // one failing input is enough to look at
    }
}

// Inputs too large for the corpus, made here: each once exhausted memory or
// time and is now refused at once.
TEST(ProjectFuzz, LargeHostileInputsAreRefused)
{
    QByteArray nerve = "<ProjectSaveData version=\"310000001\"><Nerve NervePointCount=\"50000\"";
    for (int i = 0; i < 50000; ++i) {
        const QByteArray n = QByteArray::number(i);
        nerve += " volume_" + n + "_X=\"1\" volume_" + n + "_Y=\"2\" volume_" + n + "_Z=\"3\" pano_" + n + "_X=\"4\" pano_"
            + n + "_y=\"5\" pano_" + n + "_Z=\"6\"";
    }
    nerve += " NerveRadius=\"0.1\"/></ProjectSaveData>";

    QByteArray attributes = "<ProjectSaveData version=\"310000001\"><Fixture";
    for (int i = 0; i < 150000; ++i)
        attributes += " x" + QByteArray::number(i) + "=\"0\"";
    attributes += "/></ProjectSaveData>";

    QByteArray nested = "<ProjectSaveData version=\"310000001\"><MPRTab>";
    nested += QByteArray("<AxialView><count>10000</count></AxialView>").repeated(200);
    nested += "</MPRTab></ProjectSaveData>";

    for (const QByteArray& bytes : {nerve, attributes, nested}) {
        ProjectPlan plan;
        QString error;
        EXPECT_FALSE(DecodeProjectPlan(bytes, plan, error));
        EXPECT_FALSE(error.isEmpty());
    }
}
