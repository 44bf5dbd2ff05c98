// Stop requests: a signal stops the run at the next check, saying why,
// once; after the commit starts it no longer stops the run and is told
// afterwards; the handlers that were there before come back.
#include "host/console/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "host/console/program_halt.h"

namespace kolt3::console {
namespace {

// Raises real signals in the test process and checks how StopSignals turns them into a
// ProgramHalt, or only records them once the commit has started. The last test puts this flag's
// handler in place first and expects it to run again after a StopSignals has come and gone. The
// flag is a volatile sig_atomic_t because a signal handler may write that type.
volatile std::sig_atomic_t earlierHandlerRan = 0;
extern "C" void earlierHandler(int) { earlierHandlerRan = 1; }

TEST(StopSignals, EachSignalStopsTheRunOnceSayingWhy) {
    struct Case {
        int signal;
        const char* why;
    } const cases[] = {
        {SIGINT, "corrida interrumpida por el usuario"},
        {SIGTERM, "corrida detenida por una señal de terminación (SIGTERM)"},
        {SIGHUP, "corrida detenida: se cerró la terminal (SIGHUP)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new object for each signal, so no request carries over from the round before.
        StopSignals stops(false);
        EXPECT_FALSE(stops.requested());
        EXPECT_NO_THROW(stops.haltIfRequested());
        // raise() returns only after the handler has run, so the request can be checked at once
        // without waiting.
        ASSERT_EQ(std::raise(c.signal), 0);
        EXPECT_TRUE(stops.requested());
        try {
            stops.haltIfRequested();
            ADD_FAILURE() << "the run went on";
        } catch (const ProgramHalt& e) {
            EXPECT_EQ(std::string(e.what()), c.why);
        }
        // Throwing uses up the request, which is why the next check passes.
        EXPECT_FALSE(stops.requested());
        EXPECT_NO_THROW(stops.haltIfRequested()) << "one request stops the run once";
        EXPECT_EQ(stops.lateStop(), 0);
    }
}

TEST(StopSignals, OnceTheCommitStartsAStopIsOnlyToldAfterwards) {
    StopSignals stops(false);
    stops.commitStarting();
    EXPECT_EQ(stops.lateStop(), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_NO_THROW(stops.haltIfRequested());
    // lateStop() gives the number of the signal that came after the commit started, and 0 when
    // there was none.
    EXPECT_EQ(stops.lateStop(), SIGTERM);
}

TEST(StopSignals, TheEarlierHandlersComeBack) {
    struct sigaction mine {
    }, before{};
    mine.sa_handler = earlierHandler;
    sigemptyset(&mine.sa_mask);
    for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
        // Keeps the handling found at the start in before, so that it can be put back at the end
        // of the round.
        ASSERT_EQ(::sigaction(signal, &mine, &before), 0);
        { StopSignals stops(true); }
        // Cleared in each round; otherwise the 1 left by the previous signal would satisfy the
        // check below.
        earlierHandlerRan = 0;
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(earlierHandlerRan, 1) << signal;
        ::sigaction(signal, &before, nullptr);
    }
}

}  // namespace
}  // namespace kolt3::console
