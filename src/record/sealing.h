#pragma once
// Sealed journals: each line of a journal is sealed on its own to the recipient's public key
// (libsodium's sealed boxes), so that the journal stays append-only and crash-safe line by line
// while nobody without the secret key (the workstation and the program included) can read it.
//
// A sealed journal starts with one clear line naming the key it is sealed to by its
// fingerprint; every further line is the base64 of one sealed box holding one journal line
// (without its line feed), padded to a whole block so that the length of a line tells little.
//
// Key files are two lines of text: a line naming what the file is, and the key in base64.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

namespace Sealing {

inline constexpr char SealedFormatName[] = "qirnwosk-sealed-journal";
inline constexpr int SealedFormatVersion = 1;
inline constexpr char SealedSuffix[] = ".sealed";
inline constexpr char PublicSuffix[] = ".pub";

// False if the library cannot run on this machine (it then says nothing can be sealed).
bool available();

class PublicKey
{
public:
    QByteArray bytes; // crypto_box_PUBLICKEYBYTES
    // Eight bytes of a hash of the key, in hex by groups of four: "3f9a 2c01 77de 0b45".
    QString fingerprint() const;
    QString compactFingerprint() const; // without the blanks, as the journal names it
};

// The secret key lives in memory the library guards and wipes; it is never written anywhere
// but its own file, never logged and never shown.
class SecretKey
{
public:
    SecretKey();
    ~SecretKey();
    SecretKey(SecretKey &&) noexcept;
    SecretKey &operator=(SecretKey &&) noexcept;
    unsigned char *data() const { return m_bytes; }
    PublicKey publicKey() const;

private:
    unsigned char *m_bytes = nullptr;
};

// Reads a key file; none and the reason (naming the file) if it is not such a key.
std::optional<PublicKey> readPublicKey(const QString &path, QString *problem);
std::optional<SecretKey> readSecretKey(const QString &path, QString *problem);

// Writes a new key pair: path (the secret key, owner only) and path + ".pub". Neither may exist:
// a key is never replaced, since what was sealed to it would be lost. The reason if it cannot.
QString makeKeyPair(const QString &path);

// The clear first line of a journal sealed to key, with its line feed.
QByteArray sealedHeaderLine(const PublicKey &key);
// One journal line (its line feed included or not) sealed, as a line of the sealed journal.
QByteArray sealLine(const PublicKey &key, const QByteArray &line);

// Opens a journal that may be sealed: the clear journal it holds, line by line, to be read
// like any other. A line that cannot be opened is handed on as it stands, for the reader to
// judge (a torn last line is what a crash leaves).
struct Opened
{
    enum Kind { Clear, Sealed, NoKey, OtherKey };
    Kind kind = Clear;
    QByteArray journal; // Sealed: the clear journal
    QString fingerprint; // the key a sealed journal names
};
// device at its start; on Clear the device is back at its start.
Opened open(QIODevice &device, const SecretKey *key);

// Random bytes from the system, for salts.
QByteArray randomBytes(int count);
// A slow salted hash of text (Argon2id, about 25 ms and 16 MiB): what a test's resume check
// needs, and what makes guessing the codes and names behind it costly.
QByteArray slowHash(const QByteArray &salt, const QByteArray &text);
inline constexpr int SaltBytes = 16;

// Wipes a buffer that held what was sealed or a key.
void wipe(QByteArray &bytes);

// Whether the first line of data is the clear line of a sealed journal.
bool isSealedHeader(const QByteArray &firstLine, QString *fingerprint = nullptr);

} // namespace Sealing
