// Times the search service against the floor on the session bus it is given: the first call
// on a bus where the service is not running, until its answer (the bus starts the service),
// and warm calls of GetInitialResultSet, of a short query and of five words with a slip in one.
// Each activated service is ended again before the next. The warm calls are made in rounds,
// each with both services started anew: where a process runs, beside what, moves all its calls.
//
//   searchbench RUNS WARM      prints "activation_ms NAME MEDIAN", "warm_us NAME MEDIAN",
//                              "warm_slip_us NAME MEDIAN" and, for each, "..._ratio RATIO": the
//                              service's against the floor's calls next to it (the warm ones
//                              round by round, the median of the rounds)
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "searchcalls.h"

using namespace searchcalls;

namespace {
const QStringList kTerms = { QStringLiteral("son"), QStringLiteral("cd") };
// The three hedgehogs: a slip, a word through the system and an order to make among them.
const QStringList kSlipTerms = { QStringLiteral("sonic"), QStringLiteral("the"), QStringLiteral("hedgehgo"),
                                 QStringLiteral("sega"), QStringLiteral("genesis") };

// The warm calls' rounds: as many as there are hundreds of calls, up to this.
constexpr int kWarmRounds = 10;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 21;
    const int warm = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || runs < 1 || warm < 1) {
        std::fprintf(stderr, "usage: searchbench RUNS WARM, on a session bus\n");
        return 2;
    }
    QList<double> activation[2], round[2], slipRound[2], roundRatio, slipRoundRatio;
    // A first start of each warms the file cache; it is not counted.
    for (int s = 0; s < 2; ++s)
        if (query(bus, kServices[s], kTerms) < 0 || !endService(bus, kServices[s]))
            return 1;
    for (int i = 0; i < runs; ++i)
        for (int s = 0; s < 2; ++s) {
            const double us = query(bus, kServices[s], kTerms);
            if (us < 0 || !endService(bus, kServices[s]))
                return 1;
            activation[s].append(us / 1000.0);
        }
    // Warm: both running, one call to each in turn, in rounds of the same number of calls.
    const int rounds = std::clamp(warm / 100, 1, kWarmRounds);
    for (int r = 0; r < rounds; ++r) {
        QList<double> calls[2], slipCalls[2];
        for (int s = 0; s < 2; ++s)
            if (query(bus, kServices[s], kTerms) < 0)
                return 1;
        for (int i = 0; i < warm / rounds; ++i)
            for (int s = 0; s < 2; ++s) {
                const double us = query(bus, kServices[s], kTerms), slipUs = query(bus, kServices[s], kSlipTerms);
                if (us < 0 || slipUs < 0)
                    return 1;
                calls[s].append(us);
                slipCalls[s].append(slipUs);
            }
        for (int s = 0; s < 2; ++s) {
            if (!endService(bus, kServices[s]))
                return 1;
            round[s] += calls[s];
            slipRound[s] += slipCalls[s];
        }
        roundRatio.append(pairedRatio(calls[0], calls[1]));
        slipRoundRatio.append(pairedRatio(slipCalls[0], slipCalls[1]));
    }
    for (int s = 0; s < 2; ++s) {
        std::printf("activation_ms %s %.3f\n", s ? "floor" : "service", median(activation[s]));
        std::printf("warm_us %s %.1f\n", s ? "floor" : "service", median(round[s]));
        std::printf("warm_slip_us %s %.1f\n", s ? "floor" : "service", median(slipRound[s]));
    }
    std::printf("activation_ratio %.3f\n", pairedRatio(activation[0], activation[1]));
    std::printf("warm_ratio %.3f\n", median(roundRatio));
    std::printf("warm_slip_ratio %.3f\n", median(slipRoundRatio));
    return 0;
}
