#include "soundplayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace Platform {

namespace {

// A sound ready for the audio output: interleaved 16-bit samples and their format.
struct Clip
{
    QAudioFormat format;
    QByteArray samples;
};

// libsndfile reads the WAVE straight from the resource's bytes; Qt's own WAVE reader refuses
// IMA ADPCM, which the start sound is stored in.
struct MemoryFile
{
    const QByteArray &bytes;
    sf_count_t pos = 0;
};

sf_count_t memoryLength(void *user)
{
    return static_cast<MemoryFile *>(user)->bytes.size();
}

sf_count_t memorySeek(sf_count_t offset, int whence, void *user)
{
    auto *file = static_cast<MemoryFile *>(user);
    const sf_count_t size = file->bytes.size();
    const sf_count_t base = whence == SEEK_CUR ? file->pos : whence == SEEK_END ? size : 0;
    const sf_count_t target = base + offset;
    if (target < 0 || target > size)
        return -1;
    file->pos = target;
    return target;
}

sf_count_t memoryRead(void *to, sf_count_t count, void *user)
{
    auto *file = static_cast<MemoryFile *>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, file->bytes.size() - file->pos);
    std::memcpy(to, file->bytes.constData() + file->pos, static_cast<size_t>(n));
    file->pos += n;
    return n;
}

sf_count_t memoryTell(void *user)
{
    return static_cast<MemoryFile *>(user)->pos;
}

std::optional<Clip> decode(const QByteArray &wave)
{
    MemoryFile file{wave};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, nullptr, memoryTell};
    SF_INFO info{};
    SNDFILE *sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound)
        return std::nullopt;

    // The program's sounds last seconds; anything far longer is not one of them.
    constexpr sf_count_t maxSamples = 10 * 1024 * 1024;
    std::optional<Clip> clip;
    if (info.channels > 0 && info.samplerate > 0 && info.frames > 0
        && info.frames * info.channels <= maxSamples) {
        QByteArray samples(qsizetype(info.frames * info.channels * sizeof(short)),
                           Qt::Uninitialized);
        const sf_count_t frames =
            sf_readf_short(sound, reinterpret_cast<short *>(samples.data()), info.frames);
        if (frames > 0) {
            samples.truncate(qsizetype(frames * info.channels * sizeof(short)));
            clip.emplace();
            clip->format.setSampleRate(info.samplerate);
            clip->format.setChannelCount(info.channels);
            clip->format.setSampleFormat(QAudioFormat::Int16);
            clip->samples = samples;
        }
    }
    sf_close(sound);
    return clip;
}

// Resource names match without regard to case: "ID_start" finds ":/sounds/ID_START.wav".
QString findResource(const QString &name)
{
    const QString upper = QStringLiteral(":/sounds/%1.wav").arg(name.toUpper());
    if (QFile::exists(upper))
        return upper;
    const QString wanted = name + QStringLiteral(".wav");
    const QDir sounds(QStringLiteral(":/sounds"));
    for (const QString &entry : sounds.entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return sounds.filePath(entry);
    }
    return {};
}

// Qt's PulseAudio backend tells the console when there is no sound server to connect to (and,
// if one went away, again every few seconds while it retries). Without a server the program
// goes on in silence by design, so those lines are dropped; every other message goes on to the
// handler that was there before.
QtMessageHandler forwardMessage = nullptr;

void dropSoundServerNotices(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    if (message.startsWith(QLatin1String("PulseAudioService:")))
        return;
    forwardMessage(type, context, message);
}

void quietenSoundServerNotices()
{
    if (!forwardMessage)
        forwardMessage = qInstallMessageHandler(dropSoundServerNotices);
}

} // namespace

struct SoundPlayer::Impl
{
    // Decoded on first use, by resource path; nullopt: missing or not decodable.
    std::map<QString, std::optional<Clip>> clips;

    // The sink plays from this buffer. It is declared first so that it outlives the sink.
    QBuffer source;

    // One sink, kept open after its clip has run out: in pull mode it reports IdleState while
    // the sound server still holds the last ~145 ms, and closing it there would cut them off.
    std::unique_ptr<QAudioSink> sink;
    QAudioDevice sinkDevice;

    // Qt 6.4 tears its PulseAudio connection down at process exit without taking the lock of
    // the connection's thread; if that thread is still handling the server's answers to a
    // stream just closed, the process crashes on its way out. So the sink is closed a second
    // after its clip has ended, long before the program usually ends, and a sink still open at
    // the end is given a moment to settle after closing.
    QTimer closeSink;
    static constexpr int closeAfterEndMs = 1000;
    static constexpr unsigned long settleMs = 50;

    Impl();
    ~Impl();
    const Clip *clip(const QString &name);
    void dropSink();
};

SoundPlayer::Impl::Impl()
{
    closeSink.setSingleShot(true);
    QObject::connect(&closeSink, &QTimer::timeout, &closeSink, [this] { dropSink(); });
}

SoundPlayer::Impl::~Impl()
{
    if (sink) {
        sink.reset();
        QThread::msleep(settleMs);
    }
}

// The sink's destructor runs the event loop, which must not happen inside the handler that
// plays a sound; it goes once the loop is back at the top.
void SoundPlayer::Impl::dropSink()
{
    if (sink) {
        sink->stop();
        sink.release()->deleteLater();
    }
}

const Clip *SoundPlayer::Impl::clip(const QString &name)
{
    const QString path = findResource(name);
    if (path.isEmpty())
        return nullptr;
    auto found = clips.find(path);
    if (found == clips.end()) {
        QFile file(path);
        std::optional<Clip> decoded;
        if (file.open(QIODevice::ReadOnly))
            decoded = decode(file.readAll());
        found = clips.emplace(path, std::move(decoded)).first;
    }
    return found->second ? &*found->second : nullptr;
}

SoundPlayer::SoundPlayer()
    : d(std::make_unique<Impl>())
{
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const QString &resourceName)
{
    if (d->sink)
        d->sink->stop();

    const Clip *clip = d->clip(resourceName);
    if (!clip)
        return;
    // No sound server or no output device: the program goes on in silence.
    quietenSoundServerNotices();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;

    if (!d->sink || d->sinkDevice != device || d->sink->format() != clip->format) {
        d->dropSink();
        d->sink = std::make_unique<QAudioSink>(device, clip->format);
        d->sinkDevice = device;
    }

    d->source.close();
    d->source.setData(clip->samples);
    d->source.open(QIODevice::ReadOnly);
    // Returns at once; the sink is fed from the event loop. When the server refuses the
    // stream the sink stops with an error and nothing plays.
    d->sink->start(&d->source);
    const qint64 clipMs = clip->format.durationForBytes(qint32(clip->samples.size())) / 1000;
    d->closeSink.start(int(clipMs) + Impl::closeAfterEndMs);
}

} // namespace Platform
