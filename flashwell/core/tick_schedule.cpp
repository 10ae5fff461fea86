// The absolute 1 ms schedule of the send tick.
#include "flashwell/core/tick_schedule.h"

namespace flashwell {

void CTickSchedule::Start(Clock::time_point now) {
    m_due = now;
    m_skipped = 0;
}

bool CTickSchedule::TakeTick(Clock::time_point now, Clock::duration early) {
    if (now + early < m_due) {
        return false;
    }
    m_due += m_period;
    if (m_due <= now) {
        // Example with a 1 ms period: due 10, now 13.4. Due becomes 11, missed = 2 + 1 = 3, so due
        // is 14 and 3 ticks are skipped.
        const auto missed = (now - m_due) / m_period + 1;
        m_due += missed * m_period;
        m_skipped += static_cast<std::size_t>(missed);
    }
    return true;
}

} // namespace flashwell
