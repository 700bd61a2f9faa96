// The embedded sounds are what the program promises: mono 22,050 Hz clips of the stated length,
// stored in the stated encodings, and libsndfile decodes them whole.

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads a resource through libsndfile's virtual I/O, as the sound player does.
struct MemoryFile
{
    // The whole resource stays in memory, so the read callback copies from here and does no file
    // access.
    QByteArray bytes;
    // Stays between 0 and bytes.size(): seek refuses to go outside that range, and read advances
    // only by what it copied.
    sf_count_t pos = 0;
};

// The lambdas capture nothing, so they convert to the plain function pointers libsndfile wants;
// each finds its MemoryFile through the user pointer given to sf_open_virtual(). The write
// callback stays null, which is enough for SFM_READ.
SF_VIRTUAL_IO memoryIo()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void *f) -> sf_count_t {
        return static_cast<MemoryFile *>(f)->bytes.size();
    };
    io.seek = [](sf_count_t offset, int whence, void *f) -> sf_count_t {
        auto *file = static_cast<MemoryFile *>(f);
        const sf_count_t base = whence == SEEK_CUR ? file->pos
                              : whence == SEEK_END ? file->bytes.size()
                                                   : 0;
        // Standing exactly at the end is allowed: in a file of 100 bytes, offset 0 from SEEK_END
        // gives 100, while offset 1 gives -1 and leaves pos alone.
        if (base + offset < 0 || base + offset > file->bytes.size())
            return -1;
        return file->pos = base + offset;
    };
    io.read = [](void *to, sf_count_t count, void *f) -> sf_count_t {
        auto *file = static_cast<MemoryFile *>(f);
        // Cut to what is left, so a read across the end comes back short and one at the end
        // returns 0.
        const sf_count_t n = std::min<sf_count_t>(count, file->bytes.size() - file->pos);
        std::memcpy(to, file->bytes.constData() + file->pos, size_t(n));
        file->pos += n;
        return n;
    };
    io.tell = [](void *f) -> sf_count_t { return static_cast<MemoryFile *>(f)->pos; };
    return io;
}

} // namespace

class TestSoundResources : public QObject
{
    Q_OBJECT

private slots:
    void resource_decodesToStoredFormatAndLength_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<double>("seconds");
        QTest::newRow("start: IMA ADPCM, 2.1 s")
            << QStringLiteral(":/sounds/ID_START.wav") << int(SF_FORMAT_IMA_ADPCM) << 2.1;
        QTest::newRow("finish: 8-bit PCM, 1.9 s")
            << QStringLiteral(":/sounds/ID_FINISH.wav") << int(SF_FORMAT_PCM_U8) << 1.9;
    }

    void resource_decodesToStoredFormatAndLength()
    {
        QFETCH(QString, path);
        QFETCH(int, encoding);
        QFETCH(double, seconds);

        QFile resource(path);
        QVERIFY2(resource.open(QIODevice::ReadOnly), qPrintable(path + " is not embedded"));
        MemoryFile file{resource.readAll()};
        SF_VIRTUAL_IO io = memoryIo();
        SF_INFO info{};
        // The handle keeps using file through the callbacks, so file has to outlive it.
        SNDFILE *sound = sf_open_virtual(&io, SFM_READ, &info, &file);
        // With no handle yet, the reason for a failed open is asked for with a null pointer.
        QVERIFY2(sound, sf_strerror(nullptr));

        QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        QCOMPARE(info.format & SF_FORMAT_SUBMASK, encoding);
        QCOMPARE(info.channels, 1);
        QCOMPARE(info.samplerate, 22050);
        const double length = double(info.frames) / info.samplerate;
        QVERIFY2(qAbs(length - seconds) <= 0.05, qPrintable(QString::number(length)));

        // Every frame decodes, and the clip is a sound, not silence.
        std::vector<short> samples(size_t(info.frames));
        // The buffer has one short per frame, which is enough only because the channel count was
        // checked to be 1.
        QCOMPARE(sf_readf_short(sound, samples.data(), info.frames), info.frames);
        sf_close(sound);
        const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        // 32767 / 8 is 4095, so the loudest sample, of either sign, must reach 4096. The length
        // check above rules out an empty buffer, where lo and hi could not be read.
        QVERIFY(std::max(-int(*lo), int(*hi)) > 32767 / 8);
    }
};

QTEST_GUILESS_MAIN(TestSoundResources)
#include "tst_soundresources.moc"
