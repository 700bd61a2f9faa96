#include "soundplayer.h"

#include "soundlibraries.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace Platform {

namespace {

// A sound ready for the sound server: interleaved 16-bit samples and their format.
struct Clip
{
    pa_sample_spec format{};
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
    if (info.channels > 0 && info.channels <= int(PA_CHANNELS_MAX) && info.samplerate > 0
        && info.samplerate <= int(PA_RATE_MAX) && info.frames > 0
        && info.frames * info.channels <= maxSamples) {
        QByteArray samples(qsizetype(info.frames * info.channels * sizeof(short)),
                           Qt::Uninitialized);
        const sf_count_t frames =
            sf_readf_short(sound, reinterpret_cast<short *>(samples.data()), info.frames);
        if (frames > 0) {
            samples.truncate(qsizetype(frames * info.channels * sizeof(short)));
            clip.emplace();
            clip->format.format = PA_SAMPLE_S16NE;
            clip->format.rate = uint32_t(info.samplerate);
            clip->format.channels = uint8_t(info.channels);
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

// nullopt: missing or not decodable.
std::optional<Clip> decodeResource(const QString &name)
{
    const QString path = findResource(name);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

} // namespace

// The sounds go straight to the PulseAudio server (PipeWire speaks its protocol too), from
// libpulse's own thread: connecting and starting a stream never holds up the window, and the
// program carries no audio framework it has no other use for.
struct SoundPlayer::Impl
{
    // A sound asked for before the event loop runs waits for it, so that decoding it and
    // reaching for the server do not hold up the first window.
    QString deferred;
    QObject deferral;

    pa_threaded_mainloop *loop = nullptr;
    // The rest is shared with libpulse's thread and used under the loop's lock.
    pa_context *context = nullptr;
    bool contextGone = false;     // no server to connect to, or it went away
    pa_stream *stream = nullptr;  // the sound playing, or the one being set up
    // The sound to be written: decoded each time it is asked for and let go once the server has
    // its copy, so that no sound is held for the whole run.
    std::optional<Clip> pending;
    bool waiting = false;         // pending was asked for while the connection was being made

    ~Impl();
    void connect();
    void dropContext();
    void stop();
    void endStream();
    void start();

    static void contextChanged(pa_context *context, void *user);
    static void streamChanged(pa_stream *stream, void *user);
    static void streamDrained(pa_stream *stream, int success, void *user);
    static void abandonedChanged(pa_stream *stream, void *user);
};

SoundPlayer::Impl::~Impl()
{
    if (!loop)
        return;
    pa_threaded_mainloop_lock(loop);
    stop();
    dropContext();
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

// A server that was not there, or went away, is looked for again with the next sound.
void SoundPlayer::Impl::connect()
{
    dropContext();
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "QIRN-WOSK");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "qirnwosk");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), nullptr, props);
    pa_proplist_free(props);
    if (!context)
        return;
    pa_context_set_state_callback(context, contextChanged, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        dropContext();
}

void SoundPlayer::Impl::dropContext()
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    contextGone = false;
}

void SoundPlayer::Impl::contextChanged(pa_context *context, void *user)
{
    auto *d = static_cast<Impl *>(user);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (std::exchange(d->waiting, false))
            d->start();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The program goes on in silence.
        d->contextGone = true;
        d->stop();
        break;
    default:
        break;
    }
}

// Cuts the sound playing off, as a new sound does, and drops the one waiting.
void SoundPlayer::Impl::stop()
{
    waiting = false;
    pending.reset();
    endStream();
}

void SoundPlayer::Impl::endStream()
{
    if (!stream)
        return;
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        pa_stream_set_state_callback(stream, abandonedChanged, nullptr);
        stream = nullptr;
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

// libpulse refuses to disconnect a stream the server has not answered for yet, and the server
// would then keep it, silent, until the program ends: such a stream is let go once the answer
// comes. The stream then holds its own reference, and its callback needs nothing of the player.
void SoundPlayer::Impl::abandonedChanged(pa_stream *stream, void *)
{
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        pa_stream_disconnect(stream); // ends in PA_STREAM_TERMINATED
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // also reached when the context goes first, as the player's end disconnects it
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        break;
    default:
        break;
    }
}

void SoundPlayer::Impl::start()
{
    endStream();
    stream = pa_stream_new(context, "QIRN-WOSK", &pending->format, nullptr);
    if (!stream) {
        pending.reset();
        return;
    }
    pa_stream_set_state_callback(stream, streamChanged, this);
    if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr)
        < 0)
        stop();
}

void SoundPlayer::Impl::streamChanged(pa_stream *stream, void *user)
{
    auto *d = static_cast<Impl *>(user);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // The whole clip in one write (the server holds up to 4 MiB a stream). The drain starts
        // it even where it is shorter than the server's start threshold, and ends the stream
        // once the last sample has been played.
        if (d->pending) {
            // Copied by libpulse: the clip is let go at once.
            pa_stream_write(stream, d->pending->samples.constData(), size_t(d->pending->samples.size()),
                            nullptr, 0, PA_SEEK_RELATIVE);
            d->pending.reset();
            if (pa_operation *drain = pa_stream_drain(stream, streamDrained, d))
                pa_operation_unref(drain);
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        d->stop();
        break;
    default:
        break;
    }
}

void SoundPlayer::Impl::streamDrained(pa_stream *stream, int, void *user)
{
    auto *d = static_cast<Impl *>(user);
    if (stream == d->stream)
        d->stop();
}

SoundPlayer::SoundPlayer()
    : d(std::make_unique<Impl>())
{
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const QString &resourceName)
{
    if (QThread::currentThread()->loopLevel() == 0) {
        if (d->deferred.isEmpty())
            QTimer::singleShot(0, &d->deferral, [this] {
                if (!d->deferred.isEmpty())
                    play(std::exchange(d->deferred, QString()));
            });
        d->deferred = resourceName;
        return;
    }
    d->deferred.clear();
    if (!soundLibrariesLoaded())
        return;
    std::optional<Clip> clip = decodeResource(resourceName);
    if (!d->loop) {
        if (!clip)
            return;
        d->loop = pa_threaded_mainloop_new();
        if (d->loop && pa_threaded_mainloop_start(d->loop) < 0) {
            pa_threaded_mainloop_free(d->loop);
            d->loop = nullptr;
        }
        if (!d->loop)
            return;
    }
    pa_threaded_mainloop_lock(d->loop);
    d->stop();
    if (clip) {
        d->pending = std::move(clip);
        if (!d->context || d->contextGone)
            d->connect();
        if (d->context && pa_context_get_state(d->context) == PA_CONTEXT_READY)
            d->start();
        else if (d->context)
            d->waiting = true;
        else
            d->pending.reset();
    }
    pa_threaded_mainloop_unlock(d->loop);
}

} // namespace Platform
