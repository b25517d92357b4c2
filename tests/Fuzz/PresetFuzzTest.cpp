/*
 * Puts a corpus or mutated preset file in the current place and a mutated one in the backup place,
 * then loads them through TransferFunctionsDialog. ReadPresetFile first gives its verdict on the
 * current file alone, and LoadFirstSoundPresets must agree with it: the first file taken in
 * silence, or a fallback with exactly one message. The app pointer and the message handler are
 * global, so the test sets them before the dialog exists and clears them at the end.
 */
#include <gtest/gtest.h>

#include "FuzzSupport.h"

#include "AppMessages.h"
#include "Views/Render/TransferFunctionsDialog.h"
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
    return fuzz::ReadCorpus(QStringLiteral("preset"));
}

// An empty value deletes a number outright, 2147483648 is one past the largest 32-bit int, and
// 1e39 fits a double but not a float. The whole Preset elements can make an index occur twice or a
// count zero. Repeated spans stay below 512 bytes.
class PresetMutator : public fuzz::TextMutator
{
public:
    explicit PresetMutator(uint64_t seed)
        : TextMutator(seed,
                      {"nan", "inf", "-inf", "1e39", "-1e39", "-1", "0", "99999999999", "2147483648", "1e-45", "1e308",
                       "", "1302", "1303", "19", "20", "650"},
                      {"<", ">", "\"", "&", "<!--", "/>", "<Preset index=\"0\"/>",
                       "<Preset index=\"1\" ColorCount=\"0\" OpacityCount=\"0\"/>"},
                      512)
    {
    }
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
    // Counts each message and answers it at once, so no box waits for a user.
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
        // Negative rounds walk the corpus once: with 8 files, rounds -8 to -1 take entries 0 to 7,
        // and round 0 starts again at entry 0 with mutations.
        const auto& seed = corpus[size_t(plain ? round + int(corpus.size()) : round) % corpus.size()];
        const QByteArray first = plain ? seed.second : mutator.mutate(seed.second);
        // The index is unsigned before the modulo, so it stays in range even where round + 7 is
        // negative. The backup is mutated in the plain rounds too.
        const QByteArray second = mutator.mutate(corpus[size_t(round + 7) % corpus.size()].second);
        WriteFileBytes(current, first);
        WriteFileBytes(backup, second);
        const std::string what = seed.first.toStdString() + " round " + std::to_string(round);

        std::array<TfPreset, TransferFunctionsDialog::PresetCount> read;
        QString reason;
        const bool sound = TransferFunctionsDialog::ReadPresetFile(current, &read, &reason);
        if (!sound) {
            EXPECT_FALSE(reason.isEmpty()) << what;
        }

        messages = 0;
        const bool firstTaken = dlg.LoadFirstSoundPresets({current, backup, TransferFunctionsDialog::ShippedPresetFilePath()});
        EXPECT_EQ(firstTaken, sound) << what;
        // Falling back is always told; the shipped presets are always sound.
        EXPECT_EQ(messages, sound ? 0 : 1) << what;
        // No result is compared here; whichever presets were taken, sound or fallen back to, both
        // steps have to get through them.
        dlg.ComputePresetThresholds();
        dlg.BuildTransferTables();
        // Leaves the loop rather than the test, so the globals below are still reset.
        if (::testing::Test::HasFailure())
            break;
    }
    // The handler refers to the local counter and the app pointer to a local object, so neither
    // may outlive this test.
    solvane::SetMessageHandler(nullptr);
    SetApp(nullptr);
}
