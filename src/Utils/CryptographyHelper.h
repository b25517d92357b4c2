#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Qorin {

// AES-128-CBC with PKCS #7 padding, cipher text as Base64 in lines of 72
// characters each ended by a line feed. The key is the MD5 of the Base64 of
// the pass phrase; pass phrase and initialisation vector are configuration
// values that must be the same wherever catalogue models and project files
// are made and read. No state besides them; callers run it synchronously.
class CryptographyHelper
{
public:
    CryptographyHelper() = delete;

    // Cipher text of the text's UTF-8 bytes (cut at a zero character);
    // empty, with a warning, for an empty text.
    static QString EncryptVelmoraString(const QString& plain);
    // Plain text of a cipher text; empty, with *ok false, when the text is
    // empty or does not decrypt.
    static QString DecryptVelmoraString(const QString& cipher, bool* ok = nullptr);

    static bool EncryptVelmoraFile(const QString& inPath, const QString& outPath);
    // On false the output file may hold a part of the plain data: callers
    // must not use it.
    static bool DecryptVelmoraFile(const QString& inPath, const QString& outPath);

    // Decrypts into a private temporary file readable by the user only,
    // hands its path to read and removes it when read returns; no decrypted
    // model stays on disk. False when decryption or read fails.
    static bool DecryptVelmoraFileForReading(const QString& inPath,
                                             const std::function<bool(const QString& plainPath)>& read);

    // Key material. The defaults are the values every shipped catalogue
    // model was made with; settings hand them in before the first operation.
    static QString DefaultPassPhrase();
    static QByteArray DefaultInitVector(); // 16 bytes
    // Refuses an empty pass phrase or an IV that is not 16 bytes.
    static bool SetKeyMaterial(const QString& passPhrase, const QByteArray& initVector);
    // The AES key derived from the current pass phrase (for checks and tests).
    static QByteArray DerivedKey();
};

} // namespace Qorin
