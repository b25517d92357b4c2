/*
 * Encrypts and decrypts strings and files with AES in CBC mode, with the cipher text carried as
 * Base64. An operation derives its key afresh from a process-wide pass phrase and initialisation
 * vector, so a change through SetKeyMaterial counts from the next operation on. A mutex guards
 * that shared pair, and the work after copying it uses locals alone. Crypto++ reports failures by
 * exception, which the string and file methods catch, log and turn into an empty text or false.
 * Reading an encrypted model builds on the file decryption and lends the plain copy to a callback.
 */
#include "Utils/CryptographyHelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <mutex>
#include <string>

// Must be defined ahead of the Crypto++ headers: md5.h declares MD5 inside the Weak namespace and
// warns at compile time where this macro is missing.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <QLoggingCategory>

// Files deciphered, off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcCrypto, "solvane.crypto", QtInfoMsg)

namespace Qorin {

namespace {

// Characters per Base64 line, for strings and files alike. The decoders need no such number, as
// they skip line feeds.
constexpr int kLineLength = 72;

struct KeyMaterial
{
    QString passPhrase = CryptographyHelper::DefaultPassPhrase();
    QByteArray initVector = CryptographyHelper::DefaultInitVector();
};

std::mutex& keyMutex()
{
    static std::mutex m;
    return m;
}

// Built with the defaults on first use; C++ makes that construction thread-safe by itself. The
// reference is handed out without a lock, so a caller must hold keyMutex() while it reads or
// writes the fields.
KeyMaterial& keyMaterial()
{
    static KeyMaterial material;
    return material;
}

struct Key
{
    CryptoPP::byte key[CryptoPP::AES::DEFAULT_KEYLENGTH];
    CryptoPP::byte iv[CryptoPP::AES::BLOCKSIZE];
};

Key deriveKey()
{
    QByteArray phrase;
    QByteArray iv;
    {
        // Both values are copied under one lock, so they come from the same SetKeyMaterial call.
        // The derivation below then runs without holding up other threads.
        std::lock_guard<std::mutex> lock(keyMutex());
        phrase = keyMaterial().passPhrase.toUtf8();
        iv = keyMaterial().initVector;
    }
    std::string encoded;
    // The encoder's false turns line breaks off: the digest must cover one unbroken run, since a
    // line feed in it would give another key. The source pumps all its input in its constructor,
    // so encoded is complete after this statement.
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(phrase.constData()),
                           static_cast<size_t>(phrase.size()), true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false));
    Key k{};
    // An MD5 digest is 16 bytes long and so fills the AES-128 key exactly.
    CryptoPP::Weak::MD5().CalculateDigest(k.key, reinterpret_cast<const CryptoPP::byte*>(encoded.data()),
                                          encoded.size());
    // Copies 16 bytes without looking at the size; SetKeyMaterial keeps that valid by refusing a
    // vector of another length.
    std::copy(iv.constBegin(), iv.constBegin() + CryptoPP::AES::BLOCKSIZE, k.iv);
    return k;
}

// UTF-8 bytes up to, not including, the first zero byte.
QByteArray bytesToZero(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

// The file system's own encoding, so that Crypto++, which takes narrow paths, opens the same file
// that Qt checked.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The input must be an existing regular file. The output only needs a name, as the file sink
// creates or empties it.
bool checkPaths(const QString& inPath, const QString& outPath)
{
    if (inPath.isEmpty() || !QFileInfo(inPath).isFile()) {
        qWarning() << "Input file path is wrong. Or Input file does not exist.";
        return false;
    }
    if (outPath.isEmpty()) {
        qWarning() << "Out file path is empty.";
        return false;
    }
    return true;
}

} // namespace

QString CryptographyHelper::DefaultPassPhrase()
{
    return QStringLiteral("Quick brown owls jam; lazy vixens dwell by a glade under fog/rain!");
}

QByteArray CryptographyHelper::DefaultInitVector()
{
    return QByteArray::fromHex("836498e0aa7a2eacedc0dd040e0e384d");
}

bool CryptographyHelper::SetKeyMaterial(const QString& passPhrase, const QByteArray& initVector)
{
    if (passPhrase.isEmpty() || initVector.size() != CryptoPP::AES::BLOCKSIZE) {
        qWarning() << "Refused key material: empty pass phrase or an initialisation vector not of 16 bytes.";
        return false;
    }
    // Both fields change under one lock, so a concurrent deriveKey gets the old pair or the new
    // one, not a mixture. Refused values have returned by now and leave the old pair in place.
    std::lock_guard<std::mutex> lock(keyMutex());
    keyMaterial().passPhrase = passPhrase;
    keyMaterial().initVector = initVector;
    return true;
}

QByteArray CryptographyHelper::DerivedKey()
{
    const Key k = deriveKey();
    return QByteArray(reinterpret_cast<const char*>(k.key), sizeof k.key);
}

QString CryptographyHelper::EncryptVelmoraString(const QString& plain)
{
    if (plain.isEmpty()) {
        qWarning() << "Input string will be encrypted is empty.";
        return QString();
    }
    try {
        const Key k = deriveKey();
        const QByteArray bytes = bytesToZero(plain);
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption enc(k.key, sizeof k.key, k.iv);
        std::string out;
        // PKCS #7 fills the last block: "abc", 3 bytes, becomes one block of 16, which is 24
        // Base64 characters and a line feed. The source owns the filters attached to it and
        // deletes them.
        CryptoPP::StringSource(
            reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), static_cast<size_t>(bytes.size()), true,
            new CryptoPP::StreamTransformationFilter(
                enc, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), true, kLineLength)));
        return QString::fromLatin1(out.data(), static_cast<int>(out.size()));
    } catch (const std::exception& e) {
        qWarning() << "Encrypt String Exception." << e.what();
        return QString();
    }
}

QString CryptographyHelper::DecryptVelmoraString(const QString& cipher, bool* ok)
{
    // Set before the first return, so that failure is the answer on every path but the last. It
    // lets a caller tell a text that decrypts to nothing from one that does not decrypt.
    if (ok)
        *ok = false;
    if (cipher.isEmpty()) {
        qWarning() << "Input string will be decrypted is empty.";
        return QString();
    }
    try {
        const Key k = deriveKey();
        const QByteArray bytes = bytesToZero(cipher);
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption dec(k.key, sizeof k.key, k.iv);
        std::string out;
        // A length that is no multiple of the block size, or padding that does not fit, as after a
        // wrong key, makes the filter throw; the handler below turns that into an empty text.
        CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()), true,
                               new CryptoPP::Base64Decoder(
                                   new CryptoPP::StreamTransformationFilter(dec, new CryptoPP::StringSink(out))));
        const size_t zero = out.find('\0');
        if (zero != std::string::npos)
            out.resize(zero);
        if (ok)
            *ok = true;
        return QString::fromUtf8(out.data(), static_cast<int>(out.size()));
    } catch (const std::exception& e) {
        qWarning() << "Decrypt String Exception." << e.what();
        return QString();
    }
}

bool CryptographyHelper::EncryptVelmoraFile(const QString& inPath, const QString& outPath)
{
    if (!checkPaths(inPath, outPath))
        return false;
    try {
        const Key k = deriveKey();
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption enc(k.key, sizeof k.key, k.iv);
        // The sink is built before the source opens the input, so the output
        // exists (emptied) first; the source streams the file in pieces.
        const std::string in = localPath(inPath);
        const std::string out = localPath(outPath);
        CryptoPP::FileSource(in.c_str(), true,
                             new CryptoPP::StreamTransformationFilter(
                                 enc, new CryptoPP::Base64Encoder(new CryptoPP::FileSink(out.c_str(), true), true,
                                                                  kLineLength)),
                             true);
        // The temporary source is gone by now and took the attached sink with it, so the output is
        // closed before the caller hears of success.
        return true;
    } catch (const std::exception& e) {
        qWarning() << "Encrypt File Exception." << e.what();
        return false;
    }
}

bool CryptographyHelper::DecryptVelmoraFile(const QString& inPath, const QString& outPath)
{
    if (!checkPaths(inPath, outPath))
        return false;
    try {
        const Key k = deriveKey();
        qCDebug(lcCrypto) << "Decrypt file..." << inPath;
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption dec(k.key, sizeof k.key, k.iv);
        const std::string in = localPath(inPath);
        const std::string out = localPath(outPath);
        // Plain blocks reach the sink as they are deciphered, while the padding is checked on the
        // last block. A failure can therefore surface after much of the output has been written.
        CryptoPP::FileSource(in.c_str(), true,
                             new CryptoPP::Base64Decoder(new CryptoPP::StreamTransformationFilter(
                                 dec, new CryptoPP::FileSink(out.c_str(), true))),
                             true);
        return true;
    } catch (const std::exception& e) {
        qWarning() << "Decrypt File Exception." << e.what();
        return false;
    }
}

bool CryptographyHelper::DecryptVelmoraFileForReading(const QString& inPath,
                                                      const std::function<bool(const QString&)>& read)
{
    // Created with owner-only permissions and removed when it goes out of scope.
    QTemporaryFile plain(QDir(QDir::tempPath()).filePath(QStringLiteral("solvane-model-XXXXXX.stl")));
    if (!plain.open()) {
        qWarning() << "Can not create a temporary model file:" << plain.errorString();
        return false;
    }
    // Closing keeps the file and its name; the decryption then opens it by path and overwrites it
    // in place.
    plain.close();
    if (!DecryptVelmoraFile(inPath, plain.fileName()))
        return false;
    // An empty function would throw when called. This is asked after the decryption, so a failure
    // there is logged first.
    if (!read)
        return false;
    // The plain copy lives as long as this scope, so the reader must finish with the path before
    // it returns.
    if (!read(plain.fileName())) {
        // The reader named the private copy; this names the file it came from.
        qWarning().noquote() << QStringLiteral("The model %1 could not be read.").arg(inPath);
        return false;
    }
    return true;
}

} // namespace Qorin
