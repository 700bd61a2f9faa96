/*
 * Makes and reads key pairs and seals journals line by line through libsodium, so that writing
 * needs the public key alone and reading needs the secret one. A sealed journal begins with the
 * clear line of sealedHeaderLine, followed by lines from sealLine; open recognises the first with
 * isSealedHeader, compares fingerprints and rebuilds the clear journal. Sealing relies on the
 * library being started, which a key from readPublicKey implies. randomBytes and slowHash serve
 * the resume sidecars.
 */
#include "sealing.h"

#include "durablefile.h"
#include "operatortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace Sealing {
namespace {

// The first line of a key file tells its kind, and the key follows on the second in Base64. With
// these texts changed, existing key files would no longer be recognised.
constexpr char PublicHeader[] = "QIRN-WOSK public key 1";
constexpr char SecretHeader[] = "QIRN-WOSK secret key 1";
constexpr qint64 LargestKeyFile = 4096;
// Lines are padded to whole blocks: an answer line then looks like an item line, and a
// header tells the length of a code and name only to the block.
constexpr std::size_t PadBlock = 128;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

enum class KeyKind { Public, Secret };

// The key a file holds, in its raw bytes; empty and the reason if it holds no key of kind.
QByteArray readKey(const QString &path, KeyKind kind, QString *problem)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *problem = operatorText("the key file \"%1\" cannot be read: %2", "файл ключа «%1» нельзя прочитать: %2")
                       .arg(shown(path),
                            QFileInfo::exists(path) ? (QFileInfo(path).isDir()
                                                           ? operatorText("it is a folder", "это папка")
                                                           : file.errorString())
                                                    : operatorText("it does not exist", "его нет"));
        return {};
    }
    QByteArray text = file.read(LargestKeyFile + 1);
    const QList<QByteArray> lines = text.trimmed().split('\n');
    const QByteArray first = lines.value(0).trimmed();
    QByteArray key;
    // A line count other than two or broken Base64 leaves key empty; with a known header that is
    // reported below as damaged.
    if (lines.size() == 2 && (first == PublicHeader || first == SecretHeader))
        key = QByteArray::fromBase64(lines[1].trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    wipe(text);
    const bool isPublic = first == PublicHeader, isSecret = first == SecretHeader;
    const std::size_t size = kind == KeyKind::Public ? crypto_box_PUBLICKEYBYTES : crypto_box_SECRETKEYBYTES;
    // Public and secret keys are both 32 bytes long, so the header has to tell them apart, not the
    // size. The kind is checked before the size so that the operator hears of the wrong file
    // first.
    if (kind == KeyKind::Public && isSecret) {
        *problem = operatorText("\"%1\" is a secret key: the workstation needs only the public key (%1.pub); "
                                "keep the secret key away from the workstation",
                                "«%1» — секретный ключ: рабочему месту нужен только открытый ключ (%1.pub); "
                                "секретный ключ на рабочем месте держать нельзя")
                       .arg(shown(path));
    } else if (kind == KeyKind::Secret && isPublic) {
        *problem = operatorText("\"%1\" is a public key: journals are opened with the secret key, the file of "
                                "the pair without .pub",
                                "«%1» — открытый ключ: журналы открываются секретным ключом, файлом пары без .pub")
                       .arg(shown(path));
    } else if (!isPublic && !isSecret) {
        *problem = operatorText("\"%1\" is not a key file of QIRN-WOSK", "«%1» — не файл ключа QIRN-WOSK").arg(shown(path));
    } else if (std::size_t(key.size()) != size) {
        *problem = operatorText("the key in \"%1\" is damaged", "ключ в файле «%1» повреждён").arg(shown(path));
    } else {
        return key;
    }
    wipe(key);
    return {};
}

// Writes the layout readKey expects. For a secret key the returned text is secret too, and the
// caller has to wipe it, as makeKeyPair does.
QByteArray keyFileText(const char *header, const unsigned char *key, std::size_t size)
{
    QByteArray raw(reinterpret_cast<const char *>(key), qsizetype(size));
    QByteArray text = QByteArray(header) + '\n' + raw.toBase64() + '\n';
    wipe(raw);
    return text;
}

} // namespace

// A plain memset just before clear() could be optimised away; sodium_memzero is not. data()
// detaches a shared array, so call this while no copy shares the bytes.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

// sodium_init runs once, at the first call, and its result is kept, a failure included. It returns
// 1 instead of 0 if the library was started already, hence the >= 0.
bool available()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

namespace {

QString unavailable()
{
    return operatorText("the sealing library cannot start", "библиотека шифрования не запускается");
}

} // namespace

// Eight hash bytes make 16 hex digits, shown in groups of four: 0123456789abcdef becomes "0123
// 4567 89ab cdef".
QString PublicKey::fingerprint() const
{
    const QString compact = compactFingerprint();
    QString grouped;
    for (int i = 0; i < compact.size(); i += 4)
        grouped += (i ? QStringLiteral(" ") : QString()) + compact.mid(i, 4);
    return grouped;
}

// Sealed headers carry this form, and open and the resume search compare it as text, so its length
// and letter case are part of the journal format.
QString PublicKey::compactFingerprint() const
{
    unsigned char hash[8];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(bytes.constData()),
                       std::size_t(bytes.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex());
}

// The memory comes from sodium_malloc, which guards it, and holds no key yet. readSecretKey and
// makeKeyPair test data() for null before they fill it.
SecretKey::SecretKey()
{
    if (available())
        m_bytes = static_cast<unsigned char *>(sodium_malloc(crypto_box_SECRETKEYBYTES));
}

SecretKey::~SecretKey()
{
    sodium_free(m_bytes); // wipes it
}

// The source is set to null so that the memory is freed once; sodium_free accepts null.
SecretKey::SecretKey(SecretKey &&other) noexcept : m_bytes(other.m_bytes)
{
    other.m_bytes = nullptr;
}

// The swap hands the old memory to other, whose destructor wipes and frees it.
SecretKey &SecretKey::operator=(SecretKey &&other) noexcept
{
    std::swap(m_bytes, other.m_bytes);
    return *this;
}

// Computed from the secret key at each call, so m_bytes must already hold a key: not so in a newly
// made or moved-from object.
PublicKey SecretKey::publicKey() const
{
    PublicKey key;
    key.bytes.resize(crypto_box_PUBLICKEYBYTES);
    crypto_scalarmult_base(reinterpret_cast<unsigned char *>(key.bytes.data()), m_bytes);
    return key;
}

std::optional<PublicKey> readPublicKey(const QString &path, QString *problem)
{
    // A key read means sealing can start: the library is ready before anything is sealed.
    if (!available()) {
        *problem = unavailable();
        return std::nullopt;
    }
    PublicKey key;
    key.bytes = readKey(path, KeyKind::Public, problem);
    if (key.bytes.isEmpty())
        return std::nullopt;
    return key;
}

std::optional<SecretKey> readSecretKey(const QString &path, QString *problem)
{
    if (!available()) {
        *problem = unavailable();
        return std::nullopt;
    }
    QByteArray raw = readKey(path, KeyKind::Secret, problem);
    if (raw.isEmpty())
        return std::nullopt;
    SecretKey key;
    if (!key.data()) {
        wipe(raw);
        *problem = operatorText("no memory for the key", "нет памяти для ключа");
        return std::nullopt;
    }
    memcpy(key.data(), raw.constData(), crypto_box_SECRETKEYBYTES);
    wipe(raw);
    return key;
}

// Gives an empty string on success and otherwise the reason. The pair is made in memory, then the
// secret file is written and synced, then the public one.
QString makeKeyPair(const QString &path)
{
    if (!available())
        return unavailable();
    const QString publicPath = path + QLatin1String(PublicSuffix);
    for (const QString &file : {path, publicPath}) {
        // exists() follows links and is false for a link whose target is gone, so links are looked
        // for separately.
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            return operatorText("\"%1\" exists already; a key is never replaced, since what was sealed to it "
                                "would be lost",
                                "«%1» уже есть; ключ никогда не заменяется: запечатанное им было бы потеряно")
                .arg(shown(file));
    }
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return operatorText("the folder \"%1\" does not exist", "папка «%1» не существует").arg(shown(folder));

    unsigned char publicKey[crypto_box_PUBLICKEYBYTES];
    SecretKey secret;
    if (!secret.data())
        return operatorText("no memory for the key", "нет памяти для ключа");
    crypto_box_keypair(publicKey, secret.data());

    // The secret key is made owner-only from its first byte and synced before the public key
    // exists: nothing may be sealed to a key whose secret half could still be lost.
    DurableFile::Error error;
    std::string why;
    QByteArray text = keyFileText(SecretHeader, secret.data(), crypto_box_SECRETKEYBYTES);
    bool written = false;
    {
        // The inner block closes the file before a failed one is removed below. It counts as
        // written when it was created, took the whole text and was synced.
        const std::unique_ptr<DurableFile> file =
            DurableFile::create(QDir::toNativeSeparators(folder).toStdString(), info.fileName().toStdString(), &error);
        written = file && file->append(text.constData(), std::size_t(text.size()), &why) == std::size_t(text.size())
                  && file->waitUntilSynced(&why);
        if (!file)
            why = error.message;
    }
    wipe(text);
    if (!written) {
        QFile::remove(path);
        return operatorText("the key file \"%1\" cannot be written: %2", "файл ключа «%1» нельзя записать: %2")
            .arg(shown(path), QString::fromStdString(why));
    }
    QFile pub(publicPath);
    const QByteArray publicText = keyFileText(PublicHeader, publicKey, sizeof publicKey);
    if (!pub.open(QIODevice::WriteOnly | QIODevice::NewOnly) || pub.write(publicText) != publicText.size()
        || !pub.flush()) {
        // Taken before close(), which clears the device's error text.
        const QString reason = pub.errorString();
        pub.close();
        QFile::remove(publicPath);
        // The secret half goes too: left behind, it would have the next try refused because the
        // file exists already.
        QFile::remove(path);
        return operatorText("the key file \"%1\" cannot be written: %2", "файл ключа «%1» нельзя записать: %2")
            .arg(shown(publicPath), reason);
    }
    return {};
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (available())
        randombytes_buf(bytes.data(), std::size_t(count));
    return bytes;
}

// Argon2id with 3 passes over 16 MiB (16 << 20 bytes) and 32 bytes of result. The sidecar does not
// store these values, so changing one makes the checks already written fail. A salt of another
// length or a failed computation gives empty bytes.
QByteArray slowHash(const QByteArray &salt, const QByteArray &text)
{
    static_assert(SaltBytes == crypto_pwhash_SALTBYTES);
    QByteArray hash(32, '\0');
    if (!available() || salt.size() != SaltBytes
        || crypto_pwhash(reinterpret_cast<unsigned char *>(hash.data()), std::size_t(hash.size()), text.constData(),
                         std::size_t(text.size()), reinterpret_cast<const unsigned char *>(salt.constData()), 3,
                         std::size_t(16) << 20, crypto_pwhash_ALG_ARGON2ID13)
               != 0)
        return {};
    return hash;
}

bool isSealedHeader(const QByteArray &firstLine, QString *fingerprint)
{
    // Spares ordinary journal lines the JSON parsing. It also fixes the layout: type has to be the
    // first field, without spaces.
    if (!firstLine.startsWith("{\"type\":\"sealed\""))
        return false;
    const QJsonObject header = QJsonDocument::fromJson(firstLine).object();
    if (header.value(QLatin1String("format")).toString() != QLatin1String(SealedFormatName))
        return false;
    if (fingerprint)
        *fingerprint = header.value(QLatin1String("key")).toString();
    return true;
}

// Put together by hand, since QJsonObject sorts its keys and would place "format" before "type",
// which the prefix test of isSealedHeader refuses.
QByteArray sealedHeaderLine(const PublicKey &key)
{
    return QByteArray("{\"type\":\"sealed\",\"format\":\"") + SealedFormatName
           + "\",\"version\":" + QByteArray::number(SealedFormatVersion) + ",\"key\":\""
           + key.compactFingerprint().toLatin1() + "\"}\n";
}

QByteArray sealLine(const PublicKey &key, const QByteArray &line)
{
    const qsizetype length = line.endsWith('\n') ? line.size() - 1 : line.size();
    QByteArray padded(line.constData(), length);
    // Padding adds at least one byte: 100 bytes fill one block of 128, while 128 bytes grow to
    // 256. Sealing adds 48 more, so one block becomes a box of 176 bytes and 236 characters of
    // Base64.
    padded.resize(qsizetype((std::size_t(length) / PadBlock + 1) * PadBlock));
    std::size_t paddedLength = 0;
    sodium_pad(&paddedLength, reinterpret_cast<unsigned char *>(padded.data()), std::size_t(length), PadBlock,
               std::size_t(padded.size()));
    QByteArray box(qsizetype(paddedLength + crypto_box_SEALBYTES), '\0');
    // A fresh one-time key pair goes into each box, so equal lines give different boxes, and the
    // public key alone cannot open them again.
    crypto_box_seal(reinterpret_cast<unsigned char *>(box.data()),
                    reinterpret_cast<const unsigned char *>(padded.constData()), paddedLength,
                    reinterpret_cast<const unsigned char *>(key.bytes.constData()));
    sodium_memzero(padded.data(), std::size_t(padded.size()));
    return box.toBase64() + '\n';
}

// Without a sealed header the device is rewound for the caller to read from the start, so it must
// be seekable. With no key or another key, the result still carries the header's fingerprint, by
// which the right key can be named.
Opened open(QIODevice &device, const SecretKey *key)
{
    Opened opened;
    const QByteArray first = device.readLine(4096);
    if (!isSealedHeader(first.trimmed(), &opened.fingerprint)) {
        device.seek(0);
        return opened;
    }
    if (!key || !available()) {
        opened.kind = Opened::NoKey;
        return opened;
    }
    const PublicKey publicKey = key->publicKey();
    if (opened.fingerprint != publicKey.compactFingerprint()) {
        opened.kind = Opened::OtherKey;
        return opened;
    }
    // Set before the lines are opened: one that cannot be opened affects the journal text, not the
    // kind.
    opened.kind = Opened::Sealed;
    // A sealed line is a little over four thirds of its clear line; the journal's own reader
    // bounds the clear lines, this bounds what one sealed line may cost.
    constexpr qint64 LongestSealedLine = 48 * 1024 * 1024;
    while (!device.atEnd()) {
        QByteArray line = device.readLine(LongestSealedLine);
        // A missing newline stays missing in the result, so a line torn by a crash still looks
        // torn to the journal's reader.
        const bool whole = line.endsWith('\n');
        if (whole)
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray box = QByteArray::fromBase64(line, QByteArray::AbortOnBase64DecodingErrors);
        QByteArray clear;
        // Sealing adds 48 bytes, so a shorter box holds no text and would make the size below
        // negative. Broken Base64 gives an empty box and is stopped here too.
        if (box.size() > crypto_box_SEALBYTES) {
            clear.resize(box.size() - crypto_box_SEALBYTES);
            std::size_t length = 0;
            if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(clear.data()),
                                     reinterpret_cast<const unsigned char *>(box.constData()),
                                     std::size_t(box.size()), reinterpret_cast<const unsigned char *>(
                                                                  publicKey.bytes.constData()),
                                     key->data())
                    != 0
                || sodium_unpad(&length, reinterpret_cast<const unsigned char *>(clear.constData()),
                                std::size_t(clear.size()), PadBlock)
                       != 0)
                clear.clear();
            else
                clear.truncate(qsizetype(length));
        }
        // What cannot be opened goes on as it stands: not JSON, so the reader passes it over
        // as torn or stops there as damaged, as it would a clear journal's line.
        opened.journal += (clear.isEmpty() ? line : clear) + (whole ? "\n" : "");
    }
    return opened;
}

} // namespace Sealing
