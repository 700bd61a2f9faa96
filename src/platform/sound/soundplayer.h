#pragma once
// Plays the program's WAVE resources in the background, decoded in memory.

#include <QString>

#include <memory>

namespace Platform {

class SoundPlayer
{
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Starts the resource ("ID_start", "ID_Finish": matched without regard to case) and returns
    // at once; a sound still playing is replaced. Without a sound server or device nothing plays
    // and nothing waits.
    void play(const QString &resourceName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
