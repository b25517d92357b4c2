#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Views/MPR/TransferFunctionsDialog.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <vector>

// The transfer-function preset reader against its corpus and a fixed run of
// mutations, through the load the program makes: a file that is refused
// gives way to the backup, then to the shipped presets, with a message, and
// whatever is taken builds its tables.
namespace {

std::vector<std::pair<QString, QByteArray>> PresetCorpus()
{
    std::vector<std::pair<QString, QByteArray>> out;
    const QDir dir(qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QStringLiteral("/tests/Fuzz/corpus/preset"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.emplace_back(name, f.readAll());
    }
    return out;
}

class PresetMutator
{
public:
    explicit PresetMutator(uint64_t seed)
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
                                             "2147483648", "1e-45", "1e308", "", "1302", "1303", "19", "20", "650"};
        static const char* const markup[] = {"<", ">", "\"", "&", "<!--", "/>", "<Preset index=\"0\"/>",
                                             "<Preset index=\"1\" ColorCount=\"0\" OpacityCount=\"0\"/>"};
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
            const QByteArray span = b.mid(at(b), int(next() % 512));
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

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(PresetFuzz, CorpusAndItsMutationsAreReadOrGiveWayWithAMessage)
{
    solvane::test::TempBase base;
    QDir(base.path()).mkpath(QStringLiteral("Config"));
    solvaneApp app;
    SetApp(&app);
    int messages = 0;
    solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString&) {
        ++messages;
        return QMessageBox::Ok;
    });
    const auto corpus = PresetCorpus();
    ASSERT_FALSE(corpus.empty()) << "no corpus below SOLVANE_SOURCE_DIR";
    const QString current = TransferFunctionsDialog::PresetFilePath();
    const QString backup = TransferFunctionsDialog::BackupPresetFilePath();

    TransferFunctionsDialog dlg;
    PresetMutator mutator(0x7f0e5e7);
    const int rounds = 500;
    for (int round = -int(corpus.size()); round < rounds; ++round) {
        const bool plain = round < 0; // the corpus itself first
        const auto& seed = corpus[size_t(plain ? round + int(corpus.size()) : round) % corpus.size()];
        const QByteArray first = plain ? seed.second : mutator.mutate(seed.second);
        const QByteArray second = mutator.mutate(corpus[size_t(round + 7) % corpus.size()].second);
        WriteFileBytes(current, first);
        WriteFileBytes(backup, second);
        const std::string what = seed.first.toStdString() + " round " + std::to_string(round);

        std::array<TfPreset, TransferFunctionsDialog::PresetCount> read;
        QString reason;
        const bool sound = TransferFunctionsDialog::ReadPresetFile(current, &read, &reason);
        if (!sound)
            EXPECT_FALSE(reason.isEmpty()) << what;

        messages = 0;
        const bool firstTaken = dlg.LoadFirstSoundPresets({current, backup, TransferFunctionsDialog::ShippedPresetFilePath()});
        EXPECT_EQ(firstTaken, sound) << what;
        // Falling back is always told; the shipped presets are always sound.
        EXPECT_EQ(messages, sound ? 0 : 1) << what;
        dlg.ComputePresetThresholds();
        dlg.BuildTransferTables();
        if (::testing::Test::HasFailure())
            break;
    }
    solvane::SetMessageHandler(nullptr);
    SetApp(nullptr);
}
