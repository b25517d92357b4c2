// The settings reader on mutated Config.xml files: a fixed corpus of hostile
// and damaged files, then a bounded run of deterministic mutations of the
// shipped one. No crash or hang; the settings always load; every numeric
// value the program reads afterwards is a usable number or empty.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>

#include "Utils/BaseFolder.h"
#include "Utils/MainXMLConfigManager.h"

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct Range
{
    const char* key;
    double low, high;
};

// What the views can take, as a clinician's workstation would allow.
const Range kRanges[] = {
    {"BrightnessValue", 0, 100},          {"ContrastValue", 0, 100},
    {"OpacityValue", 0, 100},             {"HuValue", 0, 100},
    {"Windowing", 0, 100},                {"MPR_ThicknessValue", 0, 100},
    {"SliceThicknessValue", 0, 100},      {"SliceIntervalValue", 0.01, 100},
    {"SliceWidthValue", 1, 500},          {"Nerve_DiameterValue", 0.1, 20},
    {"Anno_rFont_Size", 1, 400},          {"FTPPort", 1, 65535},
    {"ViewSetting_Slice_ThicknessValue", 0, 100},
};

void loadAndCheck(const QByteArray& bytes, const std::string& label)
{
    QTemporaryDir dir;
    solvane::SetAppBaseFolderOverride(dir.path());
    ASSERT_TRUE(writeBytes(QDir(dir.path()).filePath(QStringLiteral("Config/Config.xml")), bytes));
    {
        MainXMLConfigManager config;
        EXPECT_TRUE(config.IsLoaded()) << label;
        for (const Range& r : kRanges) {
            for (const QString& text : config.GetValueList(QLatin1String(r.key))) {
                if (text.isEmpty())
                    continue;
                bool ok = false;
                const double v = text.trimmed().toDouble(&ok);
                EXPECT_TRUE(ok && std::isfinite(v) && v >= r.low && v <= r.high)
                    << label << ": " << r.key << " = \"" << text.left(40).toStdString() << "\"";
            }
        }
    }
    solvane::SetAppBaseFolderOverride(QString());
}

const char* const kHostile[] = {"nan",  "-nan", "inf",  "-inf", "1e39", "-1e39", "99999999999", "1e-45",
                                "",     " ",    "0x1F", "--1",  "1,5",  "NaN",   "4294967297",  "-0",
                                "&amp;", "]]>", "\xC3\x28", "12abc"};

// Deterministic damage: hostile numbers in number elements, and the byte
// damage a disk or an editor does.
QByteArray mutate(QByteArray bytes, std::mt19937& rng)
{
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % std::uint32_t(n)); };
    switch (pick(4)) {
    case 0:
    case 1: { // a hostile value in a numeric element
        const Range& r = kRanges[pick(int(sizeof(kRanges) / sizeof(kRanges[0])))];
        const QByteArray open = QByteArray("<") + r.key + ">";
        const int at = bytes.indexOf(open);
        if (at >= 0) {
            const int from = at + open.size();
            const int to = bytes.indexOf('<', from);
            if (to >= from)
                bytes.replace(from, to - from, kHostile[pick(int(sizeof(kHostile) / sizeof(kHostile[0])))]);
        }
        break;
    }
    case 2: // flipped bytes
        for (int k = 0, n = 1 + pick(6); k < n && !bytes.isEmpty(); ++k)
            bytes[pick(bytes.size())] = char(rng());
        break;
    default: // cut short
        bytes.truncate(pick(bytes.size()));
        break;
    }
    return bytes;
}

} // namespace

TEST(SettingsFuzz, CorpusAndMutationsAlwaysLoadUsableNumbers)
{
    const QByteArray seed = readBytes(MainXMLConfigManager::TemplatePath());
    ASSERT_FALSE(seed.isEmpty());
    loadAndCheck(seed, "seed");

    const QDir corpus(QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath(QStringLiteral("tests/Fuzz/corpus/settings")));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << corpus.path().toStdString();
    for (const QString& name : names)
        loadAndCheck(readBytes(corpus.filePath(name)), name.toStdString());

    std::mt19937 rng(3838);
    for (int i = 0; i < 150; ++i) {
        QByteArray input = mutate(seed, rng);
        for (int extra = 0, n = int(rng() % 3); extra < n; ++extra)
            input = mutate(input, rng);
        loadAndCheck(input, "mutation " + std::to_string(i));
        if (HasFailure())
            break;
    }
}
