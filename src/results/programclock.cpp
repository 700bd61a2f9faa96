#include "results.h"

#include <chrono>
#include <utility>

namespace {

std::function<ClockTime()> &clockSource()
{
    static std::function<ClockTime()> source;
    return source;
}

// The steady clock never jumps, so a response time stays true across midnight and clock changes.
ClockTime steadyMilliseconds()
{
    using namespace std::chrono;
    static_assert(steady_clock::is_steady);
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ClockTime Time()
{
    const std::function<ClockTime()> &source = clockSource();
    return source ? source() : steadyMilliseconds();
}

double ElapsedSeconds(ClockTime start, ClockTime stop)
{
    return (stop - start) / 1000.0;
}

void setClockSourceForTesting(std::function<ClockTime()> source)
{
    clockSource() = std::move(source);
}
