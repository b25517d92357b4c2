/*
 * Tests the installed sample catalogue as a whole: its SQL scripts, the rows they produce, the
 * encrypted models and the manipulator meshes. The fixture copies the installed Data folder to a
 * temporary base and removes any database there; tests that need rows call BuildImplantDataFromDB
 * and then read the three catalogues. The expected values come from the content itself, such as
 * inserts counted in the script or sizes held in a row, so most rows can change without a change
 * here. The manipulator test needs no database and loads the copied STL files directly.
 */
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "DB/Framework/ImplantStl.h"
#include "DB/Framework/ImplantManipulators.h"
#include "TestHelpers.h"
#include "Utils/CryptographyHelper.h"
#include "fixtures/TempBase.h"

using dbtest::readFile;
using namespace ImplantCatalogue;

namespace {

// The Data folder the build installs below its base folder.
QString installedData()
{
    // The environment variable names the base folder when set; otherwise it is taken to be the
    // parent of the folder holding the test program.
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir base(binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : binary);
    return base.filePath(QStringLiteral("Data"));
}

bool copyTree(const QString& from, const QString& to)
{
    // Lists files alone, so each target folder is made on demand and empty folders are not copied.
    // Copying fails on a target that already exists, which makes the whole call return false. A
    // source without files counts as success.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// A temporary base holding a copy of the installed catalogue, without a database yet.
class SampleCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before the copy, because copyTree reports success on a missing source. The
        // failure ends SetUp, and the test body is then not run.
        if (!QFileInfo(QDir(installedData()).filePath(QStringLiteral("Implant/") + DataScriptName())).isFile()) {
            GTEST_FAIL() << "the sample catalogue is not installed in " << installedData().toStdString();
        }
        ASSERT_TRUE(copyTree(installedData(), base.filePath(QStringLiteral("Data"))));
        // Drops a database that came along with the copy, so rows cannot stem from an earlier
        // build. The result is ignored, as having no such file is fine.
        QFile::remove(QDir(DBFolder()).filePath(DatabaseFileName()));
    }
    QStringList scriptLines(const QString& name) const
    {
        const QByteArray text = readFile(QDir(DBFolder()).filePath(name));
        EXPECT_TRUE(text.endsWith('\n'));
        // The text ends in a newline, so the split leaves one empty piece at the end, which is
        // taken off. Empty lines elsewhere stay in the list for the caller to find.
        QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
        lines.removeLast();
        // Latin-1 turns every byte into one character of the same value, so any byte outside ASCII
        // shows here as 128 or more.
        for (const QChar c : QString::fromLatin1(text))
            EXPECT_TRUE(c.unicode() < 128 && c != QLatin1Char('\r')) << name.toStdString();
        return lines;
    }

    // Holds the temporary base folder for the length of one test; every test starts from a fresh
    // copy.
    solvane::test::TempBase base;
};

// Semicolons outside quoted texts.
int statementEnds(const QString& line)
{
    int ends = 0;
    bool quoted = false;
    for (const QChar c : line) {
        // A doubled quote inside a text flips the state twice and so changes nothing. In 'a;b';
        // the first semicolon is quoted and the count is 1. The state starts anew on each line, so
        // a text may not run over a line break.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            ++ends;
    }
    return ends;
}

} // namespace

TEST_F(SampleCatalogue, ScriptsHoldOneStatementPerLine)
{
    for (const QString& name : {TableScriptName(), DataScriptName()}) {
        for (const QString& line : scriptLines(name)) {
            EXPECT_FALSE(line.trimmed().isEmpty()) << name.toStdString();
            EXPECT_FALSE(line.startsWith(QLatin1String("--"))) << line.toStdString();
            EXPECT_TRUE(line.endsWith(QLatin1Char(';'))) << line.toStdString();
            // Together with the check above this places the one unquoted semicolon at the very
            // end, so a line can be run as a statement by itself. An unclosed quote would hide
            // that semicolon and give 0.
            EXPECT_EQ(statementEnds(line), 1) << line.toStdString();
        }
    }
}

TEST_F(SampleCatalogue, EveryInsertBecomesARow)
{
    std::map<QString, int> inserts;
    // Captures the table name. A line of the data script that is anything but an insert into a TB_
    // table fails the match and stops the test.
    const QRegularExpression insert(QStringLiteral("^INSERT INTO (TB_[A-Z_]+) "));
    for (const QString& line : scriptLines(DataScriptName())) {
        const QRegularExpressionMatch m = insert.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        ++inserts[m.captured(1)];
    }
    FixtureDBManager db;
    // SetUp left no database file, so this call comes before the catalogues are read, here and in
    // the tests below.
    ASSERT_TRUE(db.BuildImplantDataFromDB());
    std::vector<FixtureInfo> fixtures;
    std::vector<AbutmentInfo> abutments;
    std::vector<CrownInfo> crowns;
    ASSERT_TRUE(ReadFixtureCatalog(DBFolder(), fixtures));
    ASSERT_TRUE(ReadAbutmentCatalog(DBFolder(), abutments));
    ASSERT_TRUE(ReadCrownCatalog(DBFolder(), crowns));
    // A row refused by the database or lost while reading shows as a smaller count. Fixtures are
    // counted twice because they arrive by two routes, the manager's list and ReadFixtureCatalog.
    // A table without inserts counts as 0.
    EXPECT_EQ(static_cast<int>(db.GetCompanyList().size()), inserts[QStringLiteral("TB_COMPANY")]);
    EXPECT_EQ(static_cast<int>(db.GetProductLineList().size()), inserts[QStringLiteral("TB_PRODUCT_LINE")]);
    EXPECT_EQ(static_cast<int>(db.GetFixtureInfoList().size()), inserts[QStringLiteral("TB_FIXTURE")]);
    EXPECT_EQ(static_cast<int>(fixtures.size()), inserts[QStringLiteral("TB_FIXTURE")]);
    EXPECT_EQ(static_cast<int>(abutments.size()), inserts[QStringLiteral("TB_ABUTMENT")]);
    EXPECT_EQ(static_cast<int>(crowns.size()), inserts[QStringLiteral("TB_CROWN")]);
}

TEST_F(SampleCatalogue, ContentServesThePlacementRules)
{
    FixtureDBManager db;
    ASSERT_TRUE(db.BuildImplantDataFromDB());
    std::vector<FixtureInfo> fixtures;
    std::vector<AbutmentInfo> abutments;
    std::vector<CrownInfo> crowns;
    ASSERT_TRUE(ReadFixtureCatalog(DBFolder(), fixtures));
    ASSERT_TRUE(ReadAbutmentCatalog(DBFolder(), abutments));
    ASSERT_TRUE(ReadCrownCatalog(DBFolder(), crowns));

    // Fatal, because the next line takes the first entry.
    ASSERT_EQ(db.GetCompanyList().size(), 1u);
    EXPECT_EQ(db.GetCompanyList()[0]->m_strName, QStringLiteral("Velmora"));

    // The product line ids that abutments really use; the lists of usable abutments in the fixture
    // rows are checked against it.
    std::set<QString> abutmentLines;
    for (const AbutmentInfo& a : abutments)
        abutmentLines.insert(a.m_strProductLineID);
    bool ghLine = false;
    QString lastProduct;
    std::set<QString> productsSeen;
    for (const FixtureInfo& f : fixtures) {
        // Text that is not a number converts to 0 and so falls outside both ranges.
        const double body = f.m_strBody.toDouble(), length = f.m_strLength.toDouble();
        EXPECT_TRUE(body >= 3.5 && body <= 5.0) << f.m_strID.toStdString();
        EXPECT_TRUE(length >= 7.0 && length <= 13.0) << f.m_strID.toStdString();
        ghLine = ghLine || f.m_strProduct == QLatin1String("Parvel2") || f.m_strProduct == QLatin1String("Nalvest");
        // The ids are not trimmed, so a space after a comma makes an id unknown. An empty list
        // yields one empty id, which has to be known as well.
        for (const QString& id : f.m_strUseAbutment.split(QLatin1Char(',')))
            EXPECT_TRUE(abutmentLines.count(id)) << f.m_strID.toStdString() << " names line " << id.toStdString();
        // the dialog lists a product each time the name changes: rows come grouped
        if (f.m_strProduct != lastProduct) {
            // The insert fails when a product comes back after another one: in the order A, A, B,
            // A the last row is reported.
            EXPECT_TRUE(productsSeen.insert(f.m_strProduct).second) << f.m_strProduct.toStdString();
        }
        lastProduct = f.m_strProduct;
        FixtureInfo key = f;
        // Compares addresses, which works because f refers to the element inside fixtures. An
        // earlier row with the same keys would be found first and give another address.
        EXPECT_EQ(FindFixture(fixtures, key), &f); // no two rows share the keys
    }
    EXPECT_TRUE(ghLine);

    AbutmentInfo healing;
    healing.m_strProduct = QStringLiteral("Healing");
    // The figures are compared as text, so 8.6 in place of 8.60 would not count. Exactly one row
    // has to match: none would leave the lookup empty and two would make it ambiguous.
    int healingCount = 0;
    for (const AbutmentInfo& a : abutments)
        if (a.m_strProduct == healing.m_strProduct && a.m_strPlatform == QLatin1String("3.7")
            && a.m_strLength == QLatin1String("8.60") && a.m_strAngle == QLatin1String("0.0"))
            ++healingCount;
    EXPECT_EQ(healingCount, 1);

    // The insert result catches two crowns for one tooth, and the final comparison catches missing
    // or extra ones. An id that is not a number becomes 0 and fails there.
    std::set<int> teeth;
    for (const CrownInfo& c : crowns)
        EXPECT_TRUE(teeth.insert(c.m_strID.toInt()).second);
    // The numbers 1 to 32 without 1, 16, 17 and 32, which makes 28 crowns.
    std::set<int> expected;
    for (int t = 2; t <= 15; ++t)
        expected.insert(t);
    for (int t = 18; t <= 31; ++t)
        expected.insert(t);
    EXPECT_EQ(teeth, expected);
}

TEST_F(SampleCatalogue, EveryModelDecryptsToAMeshOfItsSize)
{
    FixtureDBManager db;
    ASSERT_TRUE(db.BuildImplantDataFromDB());
    std::vector<FixtureInfo> fixtures;
    std::vector<AbutmentInfo> abutments;
    std::vector<CrownInfo> crowns;
    ASSERT_TRUE(ReadFixtureCatalog(DBFolder(), fixtures));
    ASSERT_TRUE(ReadAbutmentCatalog(DBFolder(), abutments));
    ASSERT_TRUE(ReadCrownCatalog(DBFolder(), crowns));

    // The decrypt helper hands the callback the path of a readable file, and the STL reader runs
    // inside that call. The result is true only when the model was decrypted and also read.
    auto load = [](const QString& path, std::vector<MeshVertex>& v, BoxCorners& box) {
        return Qorin::CryptographyHelper::DecryptVelmoraFileForReading(
            path, [&](const QString& plain) { return ReadImplantStl(plain, v, box); });
    };
    for (const FixtureInfo& f : fixtures) {
        // Declared inside the loop for a reason: ReadImplantStl refuses a list that already holds
        // more than one vertex, so a shared list would fail on the second model.
        std::vector<MeshVertex> v;
        BoxCorners box{};
        ASSERT_TRUE(load(f.m_strFilePath, v, box)) << f.m_strFilePath.toStdString();
        // Keeps the sample models small: at most 3000 facets of three vertices.
        EXPECT_LE(v.size(), 3u * 3000u);
        const bool gh = f.m_strProduct == QLatin1String("Parvel2");
        // box corner 2 is the half size: body (or a wider platform) across, length (with GH) along z
        const double width = std::max(f.m_strBody.toDouble(), f.m_strPlatform.toDouble());
        // Catalogue figures are ten times the world size. A body of 4.0 with a platform of 4.5
        // must give a width of 0.45, twice the x of the corner.
        EXPECT_NEAR(2 * box[0][2].x, width * 0.1, 1e-4) << f.m_strID.toStdString();
        EXPECT_NEAR(2 * box[0][2].z, (f.m_strLength.toDouble() + (gh ? f.m_strGH.toDouble() : 0.0)) * 0.1, 1e-4)
            << f.m_strID.toStdString();
        // the platform end is at +z: the widest ring near the top is the platform
        float topRadius = 0;
        // Looks at the vertices within 0.01 of the top. The mesh is centred on its box, so the
        // distance from the z axis is the radius, and a platform of 4.5 must give 4.5 * 0.05 =
        // 0.225.
        for (const MeshVertex& m : v)
            if (m.z > box[0][2].z - 0.01f)
                topRadius = std::max(topRadius, std::hypot(m.x, m.y));
        EXPECT_NEAR(topRadius, f.m_strPlatform.toDouble() * 0.05, 1e-3) << f.m_strID.toStdString();
    }
    for (const AbutmentInfo& a : abutments) {
        std::vector<MeshVertex> v;
        BoxCorners box{};
        ASSERT_TRUE(load(a.m_strFilePath, v, box)) << a.m_strFilePath.toStdString();
        // Sizes are checked for straight abutments alone, as a tilted one has a box that does not
        // match its length. With a length of 5.5 and an under length of 1.5 the height must be
        // (5.5 + 3.0) * 0.1 = 0.85.
        if (a.m_strAngle == QLatin1String("0.0")) {
            EXPECT_NEAR(2 * box[0][2].z, (a.m_strLength.toDouble() + 2 * a.m_strUnderLength.toDouble()) * 0.1, 1e-4);
        }
    }
    for (const CrownInfo& c : crowns) {
        std::vector<MeshVertex> v;
        BoxCorners box{};
        ASSERT_TRUE(load(c.m_strFilePath, v, box)) << c.m_strFilePath.toStdString();
        // Crown rows are not compared with a size of their own, so a plausible range has to do:
        // the corner is half the width, which puts the full width between 0.4 and 1.2.
        EXPECT_GT(box[0][2].x, 0.2f);
        EXPECT_LT(box[0][2].x, 0.6f);
    }
}

namespace {

// Describes one manipulator file: the axis it belongs to, and whether it is a ring about that axis
// or an arrow along it.
struct Manipulator
{
    const char* file;
    int axis; // 0 x, 1 y, 2 z
    bool ring;
};

// The program's loader at its common scale, centred on the origin.
std::vector<gfx::Vec3> loadManipulator(const QString& path)
{
    std::vector<gfx::Vec3> pts;
    // The factor 1.0 means no stretch along z. Normals are dropped, as the checks concern
    // positions only.
    for (const MeshVertex& v :
         ImplantManipulators::ReadMesh(readFile(path), ImplantManipulators::kMeshScale, 1.0f, gfx::Vec3(0, 0, 0)))
        pts.emplace_back(v.x, v.y, v.z);
    return pts;
}

// Reads a coordinate by number, so one check serves all three axes; any index other than 0 or 1
// gives z.
float component(const gfx::Vec3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }

} // namespace

TEST_F(SampleCatalogue, ManipulatorMeshesCoincideWithThePickGeometry)
{
    const QDir folder(base.filePath(QStringLiteral("Data/Manipulator")));
    const Manipulator all[] = {{"DirectionX.stl", 0, false}, {"DirectionY.stl", 1, false}, {"DirectionZ.stl", 2, false},
                               {"RotationX.stl", 0, true},   {"RotationY.stl", 1, true},   {"RotationZ.stl", 2, true},
                               {"RotationX2D.stl", 0, true}, {"RotationY2D.stl", 1, true}, {"RotationZ2D.stl", 2, true}};
    for (const Manipulator& m : all) {
        const QString path = folder.filePath(QLatin1String(m.file));
        ASSERT_TRUE(QFileInfo(path).isFile()) << m.file;
        const std::vector<gfx::Vec3> pts = loadManipulator(path);
        // Without this an unreadable mesh would pass, since the loop below would have nothing to
        // check.
        ASSERT_FALSE(pts.empty()) << m.file;
        for (const gfx::Vec3& p : pts) {
            const float along = component(p, m.axis);
            // The distance from the axis, taken over the other two coordinates. For axis 1 these
            // are (1 + 1) % 3 = 2 and (1 + 2) % 3 = 0, so z and x.
            const float across = std::hypot(component(p, (m.axis + 1) % 3), component(p, (m.axis + 2) % 3));
            if (m.ring) {
                // the ring about an axis lies in the plane across it, on the pick radius 1.2
                ASSERT_LT(std::fabs(along), 0.08f) << m.file;
                // The 0.08 leaves room for the thickness of the ring, so the drawn band covers the
                // circle that is picked. The checks are fatal, so a bad mesh reports its first
                // stray vertex and not thousands.
                ASSERT_NEAR(across, 1.2f, 0.08f) << m.file;
            } else {
                // the arrow runs along its axis through the centre
                ASSERT_LT(across, 0.15f) << m.file;
                // At the common scale of 0.15 an arrow may reach 12 file units either way, 12 *
                // 0.15 = 1.8; the small extra allows for rounding.
                ASSERT_LE(std::fabs(along), 1.8f + 1e-4f) << m.file;
            }
        }
    }
}
