/*
 * Checks the encryption of texts and files with AES-128 in CBC mode, written as base64 in lines of
 * 72 characters, through round trips, known line lengths, bad input and a comparison with the
 * openssl command. File tests write their plain bytes through encryptFile into a temporary folder
 * and read the cipher back from there. The key material is shared by the whole process, so a test
 * that replaces it must put the default back before the next one runs. Texts and files differ at
 * the edges: an empty text is refused, while an empty file encrypts to one block of padding.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "Utils/CryptographyHelper.h"

using Qorin::CryptographyHelper;
using dbtest::LogCapture;
using dbtest::readFile;
using dbtest::writeFile;

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, '\0');
    // The bound is exclusive: values run from 0 to 255, zero bytes included.
    for (char& c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

// The line lengths of a cipher text; every line must end with a line feed.
std::vector<int> lineLengths(const QByteArray& cipher)
{
    // EXPECT, not ASSERT: a fatal assertion returns without a value and compiles only in void
    // functions.
    EXPECT_TRUE(cipher.endsWith('\n'));
    EXPECT_FALSE(cipher.contains('\r'));
    std::vector<int> lengths;
    for (const QByteArray& line : cipher.split('\n'))
        lengths.push_back(line.size());
    // Splitting "abc\n" gives "abc" and an empty piece, and that last piece is no line. Even an
    // empty cipher splits into one piece, so there is always an entry to remove.
    lengths.pop_back(); // after the last line feed
    return lengths;
}

// The file names are fixed, so a second call in the same folder overwrites the first cipher; read
// it before calling again. The path comes back even when encryption fails, with the failure
// recorded.
QString encryptFile(const QTemporaryDir& dir, const QByteArray& plain)
{
    const QString in = dir.filePath(QStringLiteral("plain.bin"));
    const QString out = dir.filePath(QStringLiteral("cipher.txt"));
    writeFile(in, plain);
    EXPECT_TRUE(CryptographyHelper::EncryptVelmoraFile(in, out));
    return out;
}

} // namespace

// The digest runs over the base64 characters, not over the UTF-8 bytes they encode. MD5 gives 16
// bytes, just the size of an AES-128 key, and the init vector must fill one 16-byte block.
TEST(CryptographyHelper, KeyIsTheMd5OfTheBase64OfThePassPhrase)
{
    const QByteArray expected = QCryptographicHash::hash(
        CryptographyHelper::DefaultPassPhrase().toUtf8().toBase64(), QCryptographicHash::Md5);
    EXPECT_EQ(CryptographyHelper::DerivedKey(), expected);
    EXPECT_EQ(CryptographyHelper::DefaultInitVector().size(), 16);
    EXPECT_EQ(CryptographyHelper::DefaultPassPhrase().size(), 66);
}

// Each call has one bad argument, an empty phrase or a vector one byte short, so each check is
// tested by itself.
TEST(CryptographyHelper, RefusesUnusableKeyMaterial)
{
    EXPECT_FALSE(CryptographyHelper::SetKeyMaterial(QString(), CryptographyHelper::DefaultInitVector()));
    EXPECT_FALSE(CryptographyHelper::SetKeyMaterial(QStringLiteral("phrase"), QByteArray(15, 'x')));
    // A refused call must change nothing: had the second one stored its phrase before checking the
    // vector, the key would differ here.
    EXPECT_EQ(CryptographyHelper::DerivedKey(),
              QCryptographicHash::hash(CryptographyHelper::DefaultPassPhrase().toUtf8().toBase64(),
                                       QCryptographicHash::Md5));
}

// A plain size in bytes and the expected lengths of the base64 lines, line feeds not counted.
struct SizeCase
{
    int plainBytes;
    std::vector<int> lines;
};

class CipherLayout : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(CipherLayout, TextsAndFilesGiveLinesOf72)
{
    const SizeCase& c = GetParam();
    QTemporaryDir dir;
    const QByteArray plain = randomBytes(c.plainBytes, 7).replace('\0', 'z');
    // An empty text gives no cipher at all, so size 0 is tried with a file only.
    if (c.plainBytes > 0) {
        const QString cipher = CryptographyHelper::EncryptVelmoraString(QString::fromLatin1(QByteArray(c.plainBytes, 'a')));
        EXPECT_EQ(lineLengths(cipher.toLatin1()), c.lines);
        // Encrypting again must give the same text, so nothing random, such as a salt, may enter
        // the cipher.
        EXPECT_EQ(cipher, CryptographyHelper::EncryptVelmoraString(QString::fromLatin1(QByteArray(c.plainBytes, 'a'))));
    }
    const QByteArray fileCipher = readFile(encryptFile(dir, plain));
    EXPECT_EQ(lineLengths(fileCipher), c.lines);
    // PKCS #7: always one to sixteen bytes of padding
    EXPECT_EQ(QByteArray::fromBase64(fileCipher).size(), 16 * (c.plainBytes / 16 + 1));
}

// Padding rounds up to the next full block, and base64 turns 3 bytes into 4 characters. 15 bytes
// make 16, thus 24 characters; 16 make 32, thus 44; 48 make 64, thus 88, split as 72 and 16. Both
// 416 and 431 make 432, thus 576, exactly eight full lines with no empty ninth.
INSTANTIATE_TEST_SUITE_P(Sizes, CipherLayout,
                         ::testing::Values(SizeCase{0, {24}}, SizeCase{1, {24}}, SizeCase{15, {24}},
                                           SizeCase{16, {44}}, SizeCase{48, {72, 16}},
                                           SizeCase{416, {72, 72, 72, 72, 72, 72, 72, 72}},
                                           SizeCase{431, {72, 72, 72, 72, 72, 72, 72, 72}}));

TEST(CryptographyHelper, TextRoundTripAcceptsAnyLineBreaks)
{
    // The two characters outside ASCII show that the text's encoding survives the round trip, and
    // the length forces several cipher lines.
    const QString plain = QStringLiteral("/home/dr kim/studies/Patient \u00e9\u4e2d 2026-12-16/DICOMDIR and a long tail of "
                                         "text that needs several lines");
    const QString cipher = CryptographyHelper::EncryptVelmoraString(plain);
    ASSERT_FALSE(cipher.isEmpty());
    QString noBreaks = cipher;
    noBreaks.remove(QLatin1Char('\n'));
    QString crlf = cipher;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (const QString& c : {cipher, noBreaks, crlf}) {
        // Starts false, so a decryption that never sets the flag fails the test.
        bool ok = false;
        EXPECT_EQ(CryptographyHelper::DecryptVelmoraString(c, &ok), plain);
        EXPECT_TRUE(ok);
    }
}

// Only what precedes the first zero is encrypted, so "def" is lost without an error. Files have no
// such limit.
TEST(CryptographyHelper, TextsStopAtAZeroCharacter)
{
    const QString withZero = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    EXPECT_EQ(CryptographyHelper::EncryptVelmoraString(withZero), CryptographyHelper::EncryptVelmoraString(QStringLiteral("abc")));
}

TEST(CryptographyHelper, BadTextsFailCleanly)
{
    LogCapture log;
    EXPECT_TRUE(CryptographyHelper::EncryptVelmoraString(QString()).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Input string will be encrypted is empty.")));
    bool ok = true;
    EXPECT_TRUE(CryptographyHelper::DecryptVelmoraString(QString(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Set again because the call above cleared it; otherwise a missing write would go unnoticed.
    ok = true;
    EXPECT_TRUE(CryptographyHelper::DecryptVelmoraString(QStringLiteral("QUJD\n"), &ok).isEmpty()); // 3 bytes
    EXPECT_FALSE(ok);
}

// 100003 is 6250 blocks and 3 bytes, so the last block holds 3 data bytes and 13 of padding, which
// decryption must strip exactly.
TEST(CryptographyHelper, FileRoundTripIsByteExactAndDeterministic)
{
    QTemporaryDir dir;
    const QByteArray plain = randomBytes(100003, 42);
    const QString cipher = encryptFile(dir, plain);
    // Read before the next encryption, which writes to the same path.
    const QByteArray first = readFile(cipher);
    EXPECT_EQ(readFile(encryptFile(dir, plain)), first);
    const QString back = dir.filePath(QStringLiteral("back.bin"));
    ASSERT_TRUE(writeFile(back, "old content to be replaced"));
    ASSERT_TRUE(CryptographyHelper::DecryptVelmoraFile(cipher, back));
    EXPECT_EQ(readFile(back), plain);
}

TEST(CryptographyHelper, EmptyFileRoundTrip)
{
    QTemporaryDir dir;
    const QString cipher = encryptFile(dir, QByteArray());
    const QString back = dir.filePath(QStringLiteral("back.bin"));
    EXPECT_TRUE(CryptographyHelper::DecryptVelmoraFile(cipher, back));
    // Needed beside the size check, since QFileInfo also reports size 0 for a file that does not
    // exist.
    EXPECT_TRUE(QFileInfo::exists(back));
    EXPECT_EQ(QFileInfo(back).size(), 0);
}

TEST(CryptographyHelper, DamagedOrForeignFilesFail)
{
    QTemporaryDir dir;
    const QString cipher = encryptFile(dir, randomBytes(1000, 3));
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    QByteArray text = readFile(cipher);

    // decodes to a length that is not a multiple of 16
    const QString cut = dir.filePath(QStringLiteral("cut.txt"));
    // 1000 bytes pad to 1008, which is 1344 base64 characters. Dropping the final line feed and 8
    // characters leaves 1336, or 1002 bytes, 10 past a block boundary.
    writeFile(cut, text.left(text.size() - 9) + "\n");
    {
        LogCapture log;
        EXPECT_FALSE(CryptographyHelper::DecryptVelmoraFile(cut, out));
        EXPECT_TRUE(log.contains(QStringLiteral("Decrypt File Exception.")));
    }
    // a plain file taken for a model
    const QString plainFile = dir.filePath(QStringLiteral("plain.stl"));
    writeFile(plainFile, QByteArray(84, '\0'));
    EXPECT_FALSE(CryptographyHelper::DecryptVelmoraFile(plainFile, out));

    // made with other key material: the padding does not check out
    ASSERT_TRUE(CryptographyHelper::SetKeyMaterial(QStringLiteral("Another sentence entirely, for another site."),
                                                   QByteArray(16, '\x11')));
    // The result is kept until the default key material is back. A wrong key can by chance yield
    // valid padding, roughly once in 256 tries, but the fixed seed and key make this outcome the
    // same on each run.
    const bool foreign = CryptographyHelper::DecryptVelmoraFile(cipher, out);
    ASSERT_TRUE(CryptographyHelper::SetKeyMaterial(CryptographyHelper::DefaultPassPhrase(),
                                                   CryptographyHelper::DefaultInitVector()));
    EXPECT_FALSE(foreign);
}

TEST(CryptographyHelper, PathChecksComeFirst)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    {
        LogCapture log;
        // Both paths are bad here, and only the input's message may appear, which shows that the
        // input is checked first.
        EXPECT_FALSE(CryptographyHelper::DecryptVelmoraFile(dir.filePath(QStringLiteral("missing")), QString()));
        EXPECT_TRUE(log.contains(QStringLiteral("Input file path is wrong. Or Input file does not exist.")));
        EXPECT_FALSE(log.contains(QStringLiteral("Out file path is empty.")));
    }
    EXPECT_FALSE(CryptographyHelper::EncryptVelmoraFile(QString(), out));
    EXPECT_FALSE(QFileInfo::exists(out));
    // A valid input is needed for the call to get as far as checking the output path.
    const QString cipher = encryptFile(dir, "x");
    LogCapture log;
    EXPECT_FALSE(CryptographyHelper::DecryptVelmoraFile(cipher, QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("Out file path is empty.")));
}

TEST(CryptographyHelper, PassPhraseIsNeverLogged)
{
    QTemporaryDir dir;
    LogCapture log;
    const QString cipher = encryptFile(dir, "model");
    CryptographyHelper::DecryptVelmoraFile(cipher, dir.filePath(QStringLiteral("o")));
    // Decodes to three bytes, less than a block, so the messages of a failing call are searched as
    // well.
    CryptographyHelper::DecryptVelmoraString(QStringLiteral("AAAA"));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("owls"))) << line.toStdString();
}

TEST(CryptographyHelper, ReadingDecryptsIntoAPrivateFileRemovedAfterwards)
{
    QTemporaryDir dir;
    const QByteArray plain = randomBytes(5000, 9);
    const QString cipher = encryptFile(dir, plain);
    QString seen;
    const bool ok = CryptographyHelper::DecryptVelmoraFileForReading(cipher, [&](const QString& path) {
        // Kept so that the file's removal can be checked after the call; its content must be
        // compared inside the reader, while it still exists.
        seen = path;
        const QFileDevice::Permissions p = QFileInfo(path).permissions();
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther));
        EXPECT_FALSE(path.startsWith(dir.path())); // never beside the installed model
        return readFile(path) == plain;
    });
    EXPECT_TRUE(ok);
    // Without this, a reader that was never called would let the next check pass on an empty path.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(seen));

    // a failing decryption never calls the reader and leaves nothing behind,
    // looked at in a temporary folder of this test's own: other test processes
    // write their models to the shared one meanwhile
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    writeFile(bad, "QUJD\n");
    bool called = false;
    QTemporaryDir ownTemp;
    // A null value means the variable was not set, and it is then unset again below rather than
    // left defined but empty.
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    EXPECT_FALSE(CryptographyHelper::DecryptVelmoraFileForReading(bad, [&](const QString&) { return called = true; }));
    // Hidden entries are listed too, so a leftover whose name starts with a dot is noticed.
    const QStringList left = QDir(ownTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (sharedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", sharedTemp);
    // Checked only after the environment is restored.
    EXPECT_FALSE(called);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST(CryptographyHelper, MatchesOpensslAes128Cbc)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir dir;
    const QByteArray plain = randomBytes(1234, 11);
    const QString in = dir.filePath(QStringLiteral("plain.bin"));
    writeFile(in, plain);
    const QString ref = dir.filePath(QStringLiteral("ref.bin"));
    QProcess p;
    // With the key and vector given as hex, openssl derives nothing from a password and writes no
    // salt header, so its output is the bare cipher and can be compared byte for byte.
    p.start(openssl, {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"),
                      QString::fromLatin1(CryptographyHelper::DerivedKey().toHex()), QStringLiteral("-iv"),
                      QString::fromLatin1(CryptographyHelper::DefaultInitVector().toHex()), QStringLiteral("-in"), in,
                      QStringLiteral("-out"), ref});
    ASSERT_TRUE(p.waitForFinished(-1));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The base64 layer is removed first, as openssl wrote raw bytes: 1234 plain bytes give 78
    // blocks, or 1248 bytes, on both sides.
    const QByteArray ours = QByteArray::fromBase64(readFile(encryptFile(dir, plain)));
    EXPECT_EQ(ours, readFile(ref));
}
