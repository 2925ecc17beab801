#pragma once
// Two pieces of work timed in turn, round after round, the order alternating,
// so that a change in the machine's speed (other load, the clock rate) weighs
// on both sides alike; the fastest round of each side, the least disturbed,
// gives the ratio. The module pass, update frame, Lua binding and tween
// benchmarks take their ratios this way besides timing each side apart;
// bench_pb keeps a fixed order (a, then b), the order its figures were
// taken in.
#include <algorithm>
#include <chrono>
#include <limits>

namespace vesk_bench {

class PairedRounds {
public:
    explicit PairedRounds(bool alternate = true) : m_alternate(alternate) {}

    template <class A, class B>
    void round(A&& a, B&& b) {
        using Clock = std::chrono::steady_clock;
        const bool aFirst = !m_alternate || m_rounds++ % 2 == 0;
        auto t0 = Clock::now();
        if (aFirst) a();
        else b();
        auto t1 = Clock::now();
        if (aFirst) b();
        else a();
        auto t2 = Clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        m_bestA = std::min(m_bestA, aFirst ? first : second);
        m_bestB = std::min(m_bestB, aFirst ? second : first);
    }
    // Best time of a over best time of b.
    double ratio() const { return m_bestA / m_bestB; }
    double bestA() const { return m_bestA; }

private:
    bool m_alternate;
    double m_bestA = std::numeric_limits<double>::infinity();
    double m_bestB = std::numeric_limits<double>::infinity();
    long m_rounds = 0;
};

// Runs a(k) and b(k) for each block k of a round, one block of each side
// after the other, the order alternating from block to block and from round
// to round: a benchmark whose rounds are long splits them this way, so that
// a change in the machine's speed during a round weighs on both sides alike.
template <class A, class B>
void inAlternateBlocks(int blocks, int round, A&& a, B&& b) {
    for (int k = 0; k < blocks; ++k) {
        if ((round + k) % 2 == 0) {
            a(k);
            b(k);
        } else {
            b(k);
            a(k);
        }
    }
}

} // namespace vesk_bench
