#pragma once
// The send tick's clock: ticks due on an absolute 1 ms grid, a late tick runs
// once and the ticks it missed are skipped, so the pace never bursts.

#include <chrono>
#include <cstddef>

namespace flashwell {

class CTickSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit CTickSchedule(Clock::duration period = std::chrono::milliseconds(1))
        : m_period(period) {}

    // The first tick is due at `now`.
    void Start(Clock::time_point now);
    Clock::time_point Due() const { return m_due; }

    // True when a tick is due at `now` (up to `early` before its time). The
    // next one is then due one period after this one was due; ticks already
    // missed by then are skipped.
    bool TakeTick(Clock::time_point now, Clock::duration early = Clock::duration::zero());

    std::size_t Skipped() const { return m_skipped; }

private:
    Clock::duration m_period;
    Clock::time_point m_due{};
    std::size_t m_skipped = 0;
};

} // namespace flashwell
