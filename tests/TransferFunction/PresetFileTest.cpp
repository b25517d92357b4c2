// The preset file: format, round trip, what the reader makes of odd and
// damaged files, the installed defaults, and the reset from the backup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <array>
#include <sys/stat.h>
#include <vector>

#include "fixtures/CommaLocale.h"
#include "AppMessages.h"
#include "TfTestSupport.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

using namespace tftest;

namespace {

// Checks how the dialog's presets travel to and from disk, in a temporary folder made new for each
// case. A test typically writes XML or lets the dialog save, loads it through the dialog or the
// static reader, and compares slots, recorded message boxes and the bytes left on disk. The
// current file, its backup and the shipped file form a chain: a load that cannot use one goes on
// to the next, while a reset takes the backup or changes nothing. The modified flag links loading
// to closing, since closing writes only when it is set.
struct Message
{
    solvane::MessageKind kind;
    QString title, text;
};

// A temporary base folder with its Config folder, an application object
// and message boxes answered by the test.
struct FileEnv
{
    // Declared first and so destroyed last: the folder outlives the application object and the
    // recorded messages.
    solvane::test::TempBase base;
    solvaneApp app;
    std::vector<Message> messages;
    // Returned for every box. The handler reads it when the box is raised, so a test may change it
    // between two calls.
    QMessageBox::StandardButton answer = QMessageBox::No;

    FileEnv()
    {
        QDir(base.path()).mkpath(QStringLiteral("Config"));
        SetApp(&app);
        // The handler keeps a pointer to this object, so a FileEnv has to stay where it was built
        // and must not be copied or moved.
        solvane::SetMessageHandler([this](solvane::MessageKind kind, const QString& title, const QString& text) {
            messages.push_back({kind, title, text});
            return answer;
        });
    }
    ~FileEnv()
    {
        // Cleared before the members go, so that no later message is pushed into a destroyed list.
        solvane::SetMessageHandler(nullptr);
        SetApp(nullptr);
    }
    QString config(const QString& name) const { return base.filePath(QStringLiteral("Config/") + name); }
};

// A failed ASSERT leaves only this helper, and the calling test runs on. The file is closed, and
// its bytes are flushed, when f goes out of scope.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that needs
// to tell them apart has to check existence as well.
QByteArray ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes written under the first number locale are kept and compared with those of the later
// ones, so a decimal comma in the output would show up as a difference.
TEST(PresetFile, RoundTripKeepsEveryStoredFieldToSixDigits)
{
    QByteArray written;
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        FileEnv env;
        TransferFunctionsDialog out;
        // Six digits means significant digits: 123.456789 comes back as 123.457, and
        // 0.000123456789 below as 0.000123457, which six decimal places would have cut to
        // 0.000123.
        out.m_presets[0] = MakePreset({{0, 0, 0, 0}, {123.456789f, 10, 200, 2}, {651, 255, 255, 255}},
                                      {{0, 161, 0.0074f}, {97.905f, 27.25f, 0.5f}, {651, 27, 1}});
        // ox and oy are given values unlike cx and cy, so a reader that filled one pair from the
        // other would fail.
        out.m_presets[0].opacities[1].ox = 1.5f;
        out.m_presets[0].opacities[1].oy = 0.000123456789f;
        // Editor flags are set on purpose, so that the zeros expected after loading show that they
        // were dropped.
        out.m_presets[0].colors[1].picked = out.m_presets[0].colors[1].selected = 1;
        out.m_presets[0].opacities[1].hovered = 1;
        // The last slot has colours but no opacity points, which covers both the end of the slot
        // range and an empty list beside a filled one.
        out.m_presets[19] = MakePreset({{5, 1, 2, 3}}, {});
        const QString path = env.config(QStringLiteral("TransferFunction.xml"));
        ASSERT_TRUE(out.SavePresetFile(path));
        // The same bytes under every language setting.
        if (written.isEmpty())
            written = ReadText(path);
        else
            EXPECT_EQ(ReadText(path).toStdString(), written.toStdString());

        TransferFunctionsDialog in;
        // Starts away from 0, so the check below proves that loading selects the first slot.
        in.m_nCurPreset = 5;
        in.LoadPresetFile(path);
        EXPECT_TRUE(env.messages.empty());
        EXPECT_EQ(in.m_nCurPreset, 0);
        const TfPreset& p = in.m_presets[0];
        ASSERT_EQ(p.colors.size(), 3u);
        ASSERT_EQ(p.opacities.size(), 3u);
        EXPECT_FLOAT_EQ(p.colors[1].cx, 123.457f);
        EXPECT_EQ(p.colors[1].r, 10);
        EXPECT_EQ(p.colors[1].g, 200);
        EXPECT_EQ(p.colors[1].b, 2);
        EXPECT_EQ(p.colors[1].picked, 0); // editor state is not stored
        EXPECT_EQ(p.colors[1].selected, 0);
        EXPECT_EQ(p.opacities[1].hovered, 0);
        EXPECT_FLOAT_EQ(p.opacities[1].cx, 97.905f);
        EXPECT_FLOAT_EQ(p.opacities[1].cy, 27.25f);
        EXPECT_FLOAT_EQ(p.opacities[1].ox, 1.5f);
        EXPECT_FLOAT_EQ(p.opacities[1].oy, 0.000123457f);
        EXPECT_FLOAT_EQ(p.opacities[1].opacity, 0.5f);
        EXPECT_FLOAT_EQ(p.opacities[2].cx, 651.0f);
        ASSERT_EQ(in.m_presets[19].colors.size(), 1u);
        EXPECT_TRUE(in.m_presets[19].opacities.empty());
        // The slots between the two filled ones must come back empty, which catches points stored
        // under a wrong index.
        for (int i = 1; i < 19; ++i) {
            EXPECT_TRUE(in.m_presets[size_t(i)].colors.empty()) << i;
            EXPECT_TRUE(in.m_presets[size_t(i)].opacities.empty()) << i;
        }
    }
}

TEST(PresetFile, WrittenFileHasTheRootAndTwentySlotElementsInOrder)
{
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        FileEnv env;
        TransferFunctionsDialog dlg;
        dlg.m_presets[2] = MakePreset({{0, 1, 2, 3}, {10.5f, 4, 5, 6}}, {{0, 27, 1}});
        const QString path = env.config(QStringLiteral("TransferFunction.xml"));
        ASSERT_TRUE(dlg.SavePresetFile(path));
        const QString text = QString::fromUtf8(ReadText(path));
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset version=\"1.0\">\n")));
        // The whole element is compared as text, which fixes attribute names, their order and the
        // number format, with 10.5 keeping its point in each locale.
        EXPECT_TRUE(text.contains(QStringLiteral(
            "\n    <Preset index=\"2\" ColorCount=\"2\" Color_0_cx=\"0\" Color_0_r=\"1\" Color_0_g=\"2\" Color_0_b=\"3\" "
            "Color_1_cx=\"10.5\" Color_1_r=\"4\" Color_1_g=\"5\" Color_1_b=\"6\" OpacityCount=\"1\" Opacity_0_cx=\"0\" "
            "Opacity_0_cy=\"27\" Opacity_0_ox=\"0\" Opacity_0_oy=\"27\" Opacity_0_opacity=\"1\"/>\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("<Preset index=\"7\" ColorCount=\"0\" OpacityCount=\"0\"/>")));
        // The root is also called Preset but carries version and not index, so this pattern
        // matches the slot elements alone.
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<Preset index=\"(\\d+)\"")).globalMatch(text);
        int expected = 0;
        while (it.hasNext())
            EXPECT_EQ(it.next().captured(1).toInt(), expected++);
        // Without this count the loop would also pass on a file with no slots, or with the last
        // ones missing.
        EXPECT_EQ(expected, 20);
        EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("</Preset>")));
    }
}

// colorColumns lists the expected columns in list order, which is the order of the numbers in the
// attribute names and need not be ascending.
struct ReaderCase
{
    const char* name;
    QByteArray xml;
    int slot;
    std::vector<float> colorColumns;
};

TEST(PresetFile, ReaderTakesAttributesByNameAndSlotsByIndex)
{
    // A column given under another name is not picked up and reads as 0, while points of a
    // repeated index join the ones already in that slot.
    const ReaderCase cases[] = {
        {"NoIndexMeansSlotZero",
         "<Preset version=\"1.0\"><Preset ColorCount=\"1\" Color_0_cx=\"7\"/></Preset>", 0, {7}},
        {"RepeatedIndexAppends",
         "<Preset><Preset index=\"4\" ColorCount=\"1\" Color_0_cx=\"1\"/>"
         "<Preset index=\"4\" ColorCount=\"1\" Color_0_cx=\"2\"/></Preset>",
         4, {1, 2}},
        {"AttributeOrderDoesNotMatter",
         "<Preset><Preset Color_1_cx=\"9\" Color_0_cx=\"3\" ColorCount=\"2\" index=\"6\"/></Preset>", 6, {3, 9}},
        {"PositionOnlyFromItsOwnName",
         "<Preset><Preset index=\"6\" ColorCount=\"1\" Color_0_x=\"3\"/></Preset>", 6, {0}},
        {"FileOrderIsKept",
         "<Preset><Preset index=\"1\" ColorCount=\"3\" Color_0_cx=\"50\" Color_1_cx=\"10\" Color_2_cx=\"30\"/></Preset>",
         1, {50, 10, 30}},
        {"OtherElementsArePassedOver",
         "<Preset><Note>x</Note><Preset index=\"19\" ColorCount=\"1\" Color_0_cx=\"8\"/></Preset>", 19, {8}},
        // The transfer slider's shift may have carried an inner point past the end.
        {"ShiftedPastTheEnd", "<Preset><Preset index=\"3\" ColorCount=\"1\" Color_0_cx=\"-300.5\"/></Preset>", 3,
         {-300.5f}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileEnv env;
        const QString path = env.config(QStringLiteral("t.xml"));
        WriteText(path, c.xml);
        TransferFunctionsDialog dlg;
        dlg.LoadPresetFile(path);
        EXPECT_TRUE(env.messages.empty());
        const TfPreset& p = dlg.m_presets[size_t(c.slot)];
        ASSERT_EQ(p.colors.size(), c.colorColumns.size());
        for (size_t j = 0; j < c.colorColumns.size(); ++j)
            EXPECT_EQ(p.colors[j].cx, c.colorColumns[j]) << "point " << j;
        // Counts colour points that landed outside the expected slot, so a misread index is caught
        // even when the slot under test looks right.
        size_t others = 0;
        for (int i = 0; i < TransferFunctionsDialog::PresetCount; ++i)
            if (i != c.slot)
                others += dlg.m_presets[size_t(i)].colors.size();
        EXPECT_EQ(others, 0u);
    }
}

// Builds count distinct attributes, since a repeated name would make the XML malformed and hide
// the limit being tested. For 2 the result is v0="1" v1="1" with a leading space, ready to follow
// an element name.
static QByteArray ManyValues(int count)
{
    QByteArray values;
    for (int i = 0; i < count; ++i)
        values += " v" + QByteArray::number(i) + "=\"1\"";
    return values;
}

// named is a piece of text that the reason must contain, so a file refused for some other cause
// does not pass.
struct RefusedCase
{
    const char* name;
    QByteArray xml;
    const char* named; // what the reason names
};

// Files the editor cannot have written: every one is refused as a whole,
// with the place named, and leaves every slot empty.
TEST(PresetFile, UnsoundFilesAreRefusedWithTheirReason)
{
    // A complete, valid colour point. It makes the first slot of the cut-off file readable, so
    // that case shows that slots read before the error are not kept.
    const QByteArray ok = "Color_0_cx=\"0\" Color_0_r=\"1\" Color_0_g=\"2\" Color_0_b=\"3\"";
    // Several cases sit just past one rule. Two elements of 1000 points stay under 1302 each but
    // reach 2000 in the same slot. 1e308 is finite as a double yet too large for a float, and 1e39
    // is too large for a float as well. The zero-byte text needs its length of 37 spelled out,
    // because a QByteArray made from the literal alone would end at the zero.
    const RefusedCase cases[] = {
        {"NotWellFormed", "<Preset><Preset index=\"0\" ColorCount=\"1\" " + ok + "/><Preset index=\"1\"", "line"},
        {"ForeignRoot", "<Settings><Preset index=\"0\"/></Settings>", "Settings"},
        {"Empty", "", "line"},
        {"HugeColorCount", "<Preset><Preset index=\"0\" ColorCount=\"100000\"/></Preset>", "ColorCount"},
        {"NegativeOpacityCount", "<Preset><Preset index=\"0\" OpacityCount=\"-1\"/></Preset>", "OpacityCount"},
        {"CountNotANumber", "<Preset><Preset index=\"0\" ColorCount=\"two\"/></Preset>", "ColorCount"},
        {"RepeatedSlotBeyondTheBound",
         "<Preset>" + QByteArray("<Preset index=\"2\" ColorCount=\"1000\"/>").repeated(2) + "</Preset>", "1302"},
        {"SlotOutsideTheTwenty", "<Preset><Preset index=\"20\"/></Preset>", "index"},
        {"NegativeSlot", "<Preset><Preset index=\"-1\"/></Preset>", "index"},
        {"NaNColumn", "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"nan\"/></Preset>", "Color_0_cx"},
        {"InfiniteColumn", "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"inf\"/></Preset>",
         "Color_0_cx"},
        {"HugeColumn", "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"1e308\"/></Preset>", "Color_0_cx"},
        {"HugeNegativeColumn",
         "<Preset><Preset index=\"0\" OpacityCount=\"1\" Opacity_0_cx=\"-1e308\" Opacity_0_cy=\"27\"/></Preset>",
         "Opacity_0_cx"},
        {"ColumnNotANumber", "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"abc\"/></Preset>",
         "Color_0_cx"},
        {"ColourAbove255",
         "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"0\" Color_0_g=\"300\"/></Preset>", "Color_0_g"},
        {"NegativeColour", "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"0\" Color_0_b=\"-2\"/></Preset>",
         "Color_0_b"},
        {"RowAboveTheOpacityArea",
         "<Preset><Preset index=\"0\" OpacityCount=\"1\" Opacity_0_cx=\"0\" Opacity_0_cy=\"5\"/></Preset>",
         "Opacity_0_cy"},
        {"MissingRow", "<Preset><Preset index=\"0\" OpacityCount=\"1\" Opacity_0_cx=\"0\"/></Preset>", "Opacity_0_cy"},
        {"OpacityAboveOne",
         "<Preset><Preset index=\"0\" OpacityCount=\"1\" Opacity_0_cy=\"27\" Opacity_0_opacity=\"1.5\"/></Preset>",
         "Opacity_0_opacity"},
        {"NaNOpacity",
         "<Preset><Preset index=\"0\" OpacityCount=\"1\" Opacity_0_cy=\"27\" Opacity_0_opacity=\"NaN\"/></Preset>",
         "Opacity_0_opacity"},
        {"NaNSlot", "<Preset><Preset index=\"nan\"/></Preset>", "index"},
        {"InfiniteCount", "<Preset><Preset index=\"0\" ColorCount=\"inf\"/></Preset>", "ColorCount"},
        {"CountBeyondAnyInteger", "<Preset><Preset index=\"0\" OpacityCount=\"99999999999999999999\"/></Preset>",
         "OpacityCount"},
        {"CountOf1e39", "<Preset><Preset index=\"0\" ColorCount=\"1e39\"/></Preset>", "ColorCount"},
        {"ElementOfAHundredThousandValues", "<Preset><Junk" + ManyValues(100000) + "/></Preset>", "Junk"},
        {"ManyLargeElements", "<Preset>" + ("<Junk" + ManyValues(11000) + "/>").repeated(5) + "</Preset>",
         "more values"},
        {"DocumentType", "<!DOCTYPE Preset [<!ENTITY a \"aaaa\">]><Preset><Preset index=\"0\"/></Preset>",
         "document type"},
        {"ZeroByte", QByteArray("<Preset><Preset index=\"0\"/>\0</Preset>", 37), "zero byte"},
        {"LargerThanAnyPresetFile", "<Preset>" + QByteArray(33 * 1024 * 1024, ' ') + "</Preset>", "larger"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileEnv env;
        const QString path = env.config(QStringLiteral("t.xml"));
        WriteText(path, c.xml);
        // The static reader is tried first because it hands back the reason, which the dialog's
        // own load below does not return.
        std::array<TfPreset, TransferFunctionsDialog::PresetCount> read;
        QString reason;
        EXPECT_FALSE(TransferFunctionsDialog::ReadPresetFile(path, &read, &reason));
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.named))) << reason.toStdString();

        TransferFunctionsDialog dlg;
        // Slot 0 and the current slot start out filled and non-zero, so the checks below show that
        // a refused load clears them and does not merely leave them alone.
        dlg.m_presets[0] = MakePreset({{0, 1, 1, 1}}, {{0, 27}});
        dlg.m_nCurPreset = 3;
        EXPECT_FALSE(dlg.LoadPresetFile(path));
        EXPECT_TRUE(env.messages.empty()); // the loads that fall back tell the user
        EXPECT_EQ(dlg.m_nCurPreset, 0);
        for (const TfPreset& p : dlg.m_presets) {
            EXPECT_TRUE(p.colors.empty());
            EXPECT_TRUE(p.opacities.empty());
        }
    }
}

// The presets of the shipped file, as the reader takes them.
std::array<TfPreset, TransferFunctionsDialog::PresetCount> ShippedPresets()
{
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one. After a failure the caller goes on with whatever the array holds.
    std::array<TfPreset, TransferFunctionsDialog::PresetCount> shipped;
    QString reason;
    EXPECT_TRUE(TransferFunctionsDialog::ReadPresetFile(TransferFunctionsDialog::ShippedPresetFilePath(), &shipped,
                                                        &reason))
        << reason.toStdString();
    return shipped;
}

// Compares what the presets look like: columns, rows, colours and opacities, with exact floats.
// ox, oy and the editor flags are left out, so equality here does not cover them.
bool SamePresets(const std::array<TfPreset, TransferFunctionsDialog::PresetCount>& a,
                 const std::array<TfPreset, TransferFunctionsDialog::PresetCount>& b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        // Sizes are compared first, because the loops below index b with the bounds of a.
        if (a[i].colors.size() != b[i].colors.size() || a[i].opacities.size() != b[i].opacities.size())
            return false;
        for (size_t j = 0; j < a[i].colors.size(); ++j) {
            const TfColorPoint &x = a[i].colors[j], &y = b[i].colors[j];
            if (x.cx != y.cx || x.r != y.r || x.g != y.g || x.b != y.b)
                return false;
        }
        for (size_t j = 0; j < a[i].opacities.size(); ++j) {
            const TfOpacityPoint &x = a[i].opacities[j], &y = b[i].opacities[j];
            if (x.cx != y.cx || x.cy != y.cy || x.opacity != y.opacity)
                return false;
        }
    }
    return true;
}

// An empty current does not mean an empty file: the test then puts a folder at that path.
// fromBackup tells whether the backup's own presets are expected, or those of the shipped file.
struct FallbackCase
{
    const char* name;
    QByteArray current, backup; // empty backup: none (installed from the shipped file)
    bool fromBackup;
};

TEST(PresetFile, UnusableCurrentFileFallsBackWithAMessageAndStaysOnDisk)
{
    const QByteArray damaged = "<Preset><Preset index=\"0\" ColorCount=\"1\" Color_0_cx=\"NaN\"/></Preset>";
    // One colour point at column 12 in slot 5 marks these presets, so they cannot be mistaken for
    // the shipped ones. The opacity point gives only its row, as a missing column is accepted.
    const QByteArray ownBackup =
        "<Preset><Preset index=\"5\" ColorCount=\"1\" Color_0_cx=\"12\" OpacityCount=\"1\" Opacity_0_cy=\"27\"/>"
        "</Preset>";
    const FallbackCase cases[] = {
        {"DamagedToBackup", damaged, ownBackup, true},
        {"TruncatedToBackup", "<Preset version=\"1.0\">\n    <Preset index=\"0\" ColorCou", ownBackup, true},
        {"BothDamagedToShipped", damaged, "<Preset><Preset index=\"99\"/></Preset>", false},
        // The missing backup is installed from the shipped file first.
        {"UnreadableToInstalledBackup", {}, {}, false},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileEnv env;
        // Both paths lie in the temporary base folder, so they are asked for only once env exists.
        const QString current = TransferFunctionsDialog::PresetFilePath();
        const QString backup = TransferFunctionsDialog::BackupPresetFilePath();
        if (c.current.isEmpty())
            ASSERT_TRUE(QDir().mkpath(current)); // a folder where the file should be
        else
            WriteText(current, c.current);
        if (!c.backup.isEmpty())
            WriteText(backup, c.backup);

        TransferFunctionsDialog dlg;
        dlg.LoadPresets();
        // Exactly one box is expected even when the backup fails too, so the user is told once and
        // not once per file.
        ASSERT_EQ(env.messages.size(), 1u);
        EXPECT_EQ(env.messages[0].kind, solvane::MessageKind::Warning);
        EXPECT_EQ(env.messages[0].title, QStringLiteral("Preset File Error"));
        const QString& text = env.messages[0].text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(current))) << text.toStdString();
        if (c.fromBackup) {
            ASSERT_EQ(dlg.m_presets[5].colors.size(), 1u);
            EXPECT_EQ(dlg.m_presets[5].colors[0].cx, 12.0f);
            EXPECT_TRUE(text.contains(QStringLiteral("show ") + QDir::toNativeSeparators(backup)));
        } else {
            EXPECT_TRUE(SamePresets(dlg.m_presets, ShippedPresets()));
            // With no backup beforehand, one has been installed by now and the message names it.
            // With a damaged backup the message speaks of the shipped presets instead.
            EXPECT_TRUE(text.contains(c.backup.isEmpty() ? QStringLiteral("show ") + QDir::toNativeSeparators(backup)
                                                         : QStringLiteral("shipped with the program")))
                << text.toStdString();
        }
        // Tables and the threshold follow the presets in use.
        EXPECT_EQ(dlg.m_pColorTable[0].size(), size_t(TransferFunctionsDialog::TableWidth));
        EXPECT_NEAR(env.app.m_fPresetLevels[0], 279.54f, 0.01f);

        // Nothing on disk changed, and nothing is saved on its own.
        if (!c.current.isEmpty()) {
            // Skipped for the folder case, which has no bytes to compare.
            EXPECT_EQ(ReadText(current), c.current);
        }
        // A backup that was there keeps its bytes, damaged or not. A missing one is now a
        // byte-for-byte copy of the shipped file.
        EXPECT_EQ(ReadText(backup), c.backup.isEmpty() ? ReadText(TransferFunctionsDialog::ShippedPresetFilePath())
                                                       : c.backup);
        // The flag stays clear although other presets are shown, so closing the dialog does not
        // write them over the file that could not be used.
        EXPECT_EQ(dlg.m_bModified, 0);
    }
}

// A preset path that leads to no file (a link to a share not yet mounted, a
// FIFO, a device) is neither installed over nor saved over: the load says
// why it cannot be used and shows the next presets, and a save says why and
// writes nothing in its place. A FIFO is never opened to wait for a writer.
TEST(PresetFile, APathThatLeadsToNoFileIsNeitherInstalledNorSavedOver)
{
    // Three kinds of path that exist as directory entries without leading to a regular file.
    enum Kind { DanglingLink, Fifo, DeviceLink };
    const struct
    {
        const char* what;
        bool backup; // the backup's path, else the current file's
        Kind kind;
        const char* told;
    } cases[] = {{"presets behind a link to a share not mounted", false, DanglingLink, "where there is no file"},
                 {"presets as a FIFO", false, Fifo, "it is not a regular file"},
                 {"presets as a link to a device", false, DeviceLink, "it is not a regular file"},
                 {"a backup behind a link to a share not mounted", true, DanglingLink, "where there is no file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileEnv env;
        const QString current = TransferFunctionsDialog::PresetFilePath();
        const QString backup = TransferFunctionsDialog::BackupPresetFilePath();
        const QString path = c.backup ? backup : current;
        // The share folder is never created here, so the link dangles, and a later check can tell
        // whether a save tried to create its target.
        const QString target = env.base.filePath(QStringLiteral("share/") + QFileInfo(path).fileName());
        switch (c.kind) {
        case DanglingLink: ASSERT_TRUE(QFile::link(target, path)); break;
        case Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        case DeviceLink: ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); break;
        }
        // Looks at the entry itself and not at what it leads to. A dangling link does not count as
        // existing, so links are recognised by their target, while a FIFO must exist and be
        // neither link, file nor folder.
        const auto unchanged = [&] {
            const QFileInfo there(path);
            if (c.kind == Fifo)
                return !there.isSymLink() && there.exists() && !there.isFile() && !there.isDir();
            return there.isSymLink() && there.symLinkTarget() == (c.kind == DanglingLink ? target : "/dev/zero");
        };

        TransferFunctionsDialog dlg;
        dlg.LoadPresets();
        EXPECT_TRUE(unchanged()) << "installed over";
        if (c.backup) {
            // The current presets are sound: nothing to tell until the backup is needed.
            EXPECT_TRUE(env.messages.empty());
            EXPECT_TRUE(SamePresets(dlg.m_presets, ShippedPresets()));
            // The backup is first needed by a reset. Answering Yes gets past the question, so two
            // messages are expected: the question and then the error.
            env.answer = QMessageBox::Yes;
            dlg.ResetPresets();
            ASSERT_EQ(env.messages.size(), 2u);
        } else {
            ASSERT_EQ(env.messages.size(), 1u);
            EXPECT_TRUE(SamePresets(dlg.m_presets, ShippedPresets())) << "the installed backup's presets";
        }
        const QString& text = env.messages.back().text;
        // The error is the last message in both branches, whether or not a question came before
        // it.
        EXPECT_EQ(env.messages.back().title, QStringLiteral("Preset File Error"));
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path) + QStringLiteral(": ")) && text.contains(QLatin1String(c.told)))
            << text.toStdString();

        // A save over it is refused by name.
        env.messages.clear();
        // Called with the odd path itself, for the backup as well as for the current file. The
        // list was emptied just before, so the count covers this save alone.
        EXPECT_FALSE(dlg.SavePresetFile(path));
        ASSERT_EQ(env.messages.size(), 1u);
        EXPECT_EQ(env.messages[0].title, QStringLiteral("File Write Error"));
        EXPECT_TRUE(env.messages[0].text.contains(QLatin1String(c.told))) << env.messages[0].text.toStdString();
        EXPECT_TRUE(unchanged()) << "saved over";
        EXPECT_FALSE(QFileInfo::exists(env.base.filePath(QStringLiteral("share"))));
        // The name followed by a star would also match a temporary file left beside it.
        // QDir::System is needed because FIFOs and dangling links are not listed without it.
        EXPECT_EQ(QDir(QFileInfo(path).path())
                      .entryList({QFileInfo(path).fileName() + QLatin1Char('*')},
                                 QDir::AllEntries | QDir::System | QDir::Hidden),
                  QStringList{QFileInfo(path).fileName()});
    }
}

// Unlike a load, a reset goes no further than the backup: it neither installs a missing one nor
// turns to the shipped presets.
TEST(PresetFile, ResetWithAnUnusableBackupChangesNothing)
{
    const QByteArray damaged = "<Preset><Preset index=\"1\" OpacityCount=\"1\" Opacity_0_cy=\"1e308\"/></Preset>";
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        FileEnv env;
        if (missing)
            QFile::remove(TransferFunctionsDialog::BackupPresetFilePath());
        else
            WriteText(TransferFunctionsDialog::BackupPresetFilePath(), damaged);
        TransferFunctionsDialog dlg;
        // A recognisable preset in slot 4 gives the comparison with before something to lose.
        dlg.m_presets[4] = MakePreset({{0, 1, 2, 3}, {650, 4, 5, 6}}, {{0, 161}, {300, 27}});
        const auto before = dlg.m_presets;
        // A reset that succeeds sets the lower end to -3660, so -1000 still standing afterwards
        // shows that the range was not touched.
        env.app.m_fRange[0] = -1000;
        env.app.m_fRange[1] = 3000;
        env.answer = QMessageBox::Yes;
        dlg.ResetPresets();
        ASSERT_EQ(env.messages.size(), 2u); // the question, then why nothing happened
        EXPECT_EQ(env.messages[1].title, QStringLiteral("Preset File Error"));
        if (!missing) {
            // Only a damaged file has an attribute to name; for a missing one the title is all
            // that is checked.
            EXPECT_TRUE(env.messages[1].text.contains(QStringLiteral("Opacity_0_cy")));
        }
        EXPECT_TRUE(SamePresets(dlg.m_presets, before));
        EXPECT_EQ(env.app.m_fRange[0], -1000.0f);
        EXPECT_EQ(dlg.m_bModified, 0); // closing writes nothing over the good file
    }
}

// Closing goes ahead even when the save fails. The flag stays at 1, so the edits are not lost and
// the next close tries again.
TEST(PresetFile, CloseAfterAFailedSaveKeepsTheEditsMarked)
{
    FileEnv env;
    TransferFunctionsDialog dlg;
    dlg.m_bModified = 1;
    env.app.m_bTFDialogOpen = 1;
    const QString path = TransferFunctionsDialog::PresetFilePath();
    // A folder in the file's place makes the write fail.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    dlg.CloseAndSave();
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].title, QStringLiteral("File Write Error"));
    EXPECT_EQ(dlg.m_bModified, 1);
    EXPECT_EQ(env.app.m_bTFDialogOpen, 0);

    // Once the file can be written, the next close saves once and clears the flag.
    ASSERT_TRUE(QDir(path).removeRecursively());
    // Changed after the failed close, so finding column 200 in the file proves that the second
    // close wrote the presets as they are now.
    dlg.m_presets[2] = MakePreset({{0, 9, 9, 9}, {650, 1, 1, 1}}, {{0, 161}, {200, 27}});
    dlg.CloseAndSave();
    EXPECT_EQ(dlg.m_bModified, 0);
    ASSERT_TRUE(QFile::exists(path));
    std::array<TfPreset, TransferFunctionsDialog::PresetCount> read;
    // The reason may be left out by passing a null pointer.
    ASSERT_TRUE(TransferFunctionsDialog::ReadPresetFile(path, &read, nullptr));
    EXPECT_EQ(read[2].opacities[1].cx, 200.0f);
    const QByteArray saved = ReadText(path);
    dlg.CloseAndSave(); // nothing modified: no write
    EXPECT_EQ(ReadText(path), saved);
    // Still only the message of the first close: neither the successful save nor the close without
    // changes raised one.
    EXPECT_EQ(env.messages.size(), 1u);
}

// The parent folder does not exist and the save does not create it. The text after the path and
// colon is left open, because the cause may be worded differently from system to system.
TEST(PresetFile, FailedWriteIsReportedAndLeavesTheFileAlone)
{
    FileEnv env;
    TransferFunctionsDialog dlg;
    const QString path = env.config(QStringLiteral("no-such-folder/TransferFunction.xml"));
    EXPECT_FALSE(dlg.SavePresetFile(path));
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].title, QStringLiteral("File Write Error"));
    EXPECT_TRUE(env.messages[0].text.startsWith(QStringLiteral("Can not Save File: ") + path + QStringLiteral(": ")))
        << env.messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PresetFile, FirstLoadInstallsTheShippedPresetsAndKeepsExistingOnes)
{
    FileEnv env;
    TransferFunctionsDialog dlg;
    // Values that no load would leave behind, so the range found afterwards must have been set by
    // the load.
    env.app.m_fRange[0] = 1;
    env.app.m_fRange[1] = 2;
    dlg.LoadPresets();
    EXPECT_TRUE(env.messages.empty());
    EXPECT_EQ(env.app.m_fRange[0], -3660.0f);
    EXPECT_EQ(env.app.m_fRange[1], 14000.0f);
    EXPECT_NEAR(env.app.m_fPresetLevels[0], 279.54f, 0.01f);
    const QString current = TransferFunctionsDialog::PresetFilePath();
    const QString backup = TransferFunctionsDialog::BackupPresetFilePath();
    EXPECT_EQ(current, env.config(QStringLiteral("TransferFunction.xml")));
    EXPECT_EQ(backup, env.config(QStringLiteral("TransferFunctionBackup.xml")));
    EXPECT_TRUE(QFile::exists(current));
    EXPECT_TRUE(QFile::exists(backup));

    // Every listed preset has points in ascending columns and an opaque top.
    for (int i = 0; i <= 10; ++i) {
        // Covers slots 0 to 10 only; nothing is asked here of the slots from 11 on.
        const TfPreset& p = dlg.m_presets[size_t(i)];
        ASSERT_GE(p.colors.size(), 2u) << i;
        ASSERT_GE(p.opacities.size(), 2u) << i;
        // Equal columns are allowed, as two points on one column make a hard step.
        for (size_t j = 1; j < p.colors.size(); ++j)
            EXPECT_LE(p.colors[j - 1].cx, p.colors[j].cx) << i;
        for (size_t j = 1; j < p.opacities.size(); ++j)
            EXPECT_LE(p.opacities[j - 1].cx, p.opacities[j].cx) << i;
        // Column 650 is the last index of a table of 651 entries, so the colours reach its end.
        EXPECT_EQ(p.colors.back().cx, 650.0f) << i;
    }
    // The 2D presets are opaque grey ramps from black to white.
    for (int slot : {8, 9, 10}) {
        const std::vector<quint32>& t = dlg.m_pColorTable[size_t(slot)];
        // Starting at -1 lets the first column pass with any value.
        int last = -1;
        for (int k = 0; k < TransferFunctionsDialog::TableWidth; ++k) {
            EXPECT_EQ(Alpha(t[size_t(k)]), 255) << slot << " column " << k;
            EXPECT_EQ(Red(t[size_t(k)]), Green(t[size_t(k)]));
            EXPECT_EQ(Red(t[size_t(k)]), Blue(t[size_t(k)]));
            // Single-precision interpolation may land one below a flat white run.
            EXPECT_GE(Red(t[size_t(k)]), last - 1) << slot << " column " << k;
            last = Red(t[size_t(k)]);
        }
        EXPECT_EQ(t.front(), 0xFF000000u) << slot;
        EXPECT_EQ(t.back(), 0xFFFFFFFFu) << slot;
    }

    // A second load reads the file as it is now and never replaces it.
    WriteText(current, "<Preset><Preset index=\"1\" ColorCount=\"1\" Color_0_cx=\"42\"/></Preset>");
    dlg.LoadPresets();
    EXPECT_EQ(dlg.m_presets[1].colors.size(), 1u);
    // The file names slot 1 only, yet slot 0 is empty now: a load replaces the whole set and does
    // not merge into it.
    EXPECT_TRUE(dlg.m_presets[0].colors.empty());
    EXPECT_TRUE(ReadText(current).contains("42"));
}

TEST(PresetFile, ResetAsksAndOnYesTakesTheBackup)
{
    FileEnv env;
    // Written before the reset and holding a single point at column 11, so the presets taken on
    // Yes can be told from the shipped ones.
    WriteText(env.config(QStringLiteral("TransferFunctionBackup.xml")),
              "<Preset><Preset index=\"2\" ColorCount=\"1\" Color_0_cx=\"11\"/></Preset>");
    TransferFunctionsDialog dlg;
    dlg.m_presets[0] = MakePreset({{0, 1, 1, 1}}, {{0, 27}});

    // With No the question is the only message, and neither the presets nor the modified flag
    // change.
    env.answer = QMessageBox::No;
    dlg.ResetPresets();
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].kind, solvane::MessageKind::Question);
    EXPECT_EQ(env.messages[0].title, QStringLiteral("Reset Preset"));
    EXPECT_EQ(env.messages[0].text, QStringLiteral("Do you want to initialize preset?"));
    EXPECT_EQ(dlg.m_presets[0].colors.size(), 1u);
    EXPECT_EQ(dlg.m_bModified, 0);

    env.answer = QMessageBox::Yes;
    // Moved away from its usual value, so that -3660 below can come only from the reset.
    env.app.m_fRange[0] = 0;
    dlg.ResetPresets();
    EXPECT_TRUE(dlg.m_presets[0].colors.empty());
    ASSERT_EQ(dlg.m_presets[2].colors.size(), 1u);
    EXPECT_EQ(dlg.m_presets[2].colors[0].cx, 11.0f);
    // Unlike a fallback during loading, a confirmed reset counts as an edit, so the next close
    // writes it to the current file.
    EXPECT_EQ(dlg.m_bModified, 1);
    EXPECT_EQ(env.app.m_fRange[0], -3660.0f);
    // The colour table has been rebuilt as well, so display and presets agree without a further
    // call.
    EXPECT_EQ(dlg.m_pColorTable[2].size(), size_t(TransferFunctionsDialog::TableWidth));
}

} // namespace
