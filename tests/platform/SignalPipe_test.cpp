#include "platform/SignalPipe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <vector>

using platform::TSignalPipe;

namespace {

// The handler in force for `signal`.
void (*HandlerOf(int signal))(int) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

void Counted(int) {}

// Each signal that ends the program arrives on the pipe, in order, and leaves the process
// running; the handlers found before are back once the pipe goes.
TEST(SignalPipe, CaughtSignalsWaitOnThePipeInOrder) {
    ::signal(SIGHUP, Counted);
    {
        TSignalPipe pipe({SIGTERM, SIGINT, SIGHUP});
        ASSERT_EQ(pipe.Error(), "");
        EXPECT_EQ(pipe.Caught(), (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
        EXPECT_FALSE(Readable(pipe.ReadFd()));
        EXPECT_EQ(pipe.Take(), 0);
        for (const int signal : {SIGINT, SIGHUP, SIGTERM}) ::raise(signal);
        EXPECT_TRUE(Readable(pipe.ReadFd()));
        for (const int signal : {SIGINT, SIGHUP, SIGTERM}) EXPECT_EQ(pipe.Take(), signal);
        EXPECT_EQ(pipe.Take(), 0);
    }
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGHUP), Counted);
    ::signal(SIGHUP, SIG_DFL);
}

// Started under nohup, the program outlives the terminal it was started from.
TEST(SignalPipe, ASignalIgnoredAtTheStartStaysIgnored) {
    ::signal(SIGHUP, SIG_IGN);
    {
        TSignalPipe pipe({SIGTERM, SIGHUP});
        EXPECT_EQ(pipe.Caught(), std::vector<int>{SIGTERM});
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        ::raise(SIGHUP);
        EXPECT_EQ(pipe.Take(), 0);
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    ::signal(SIGHUP, SIG_DFL);
}

TEST(SignalPipeDeathTest, RaiseDefaultEndsTheProcessByTheSignalEvenWhileCaught) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(
            {
                TSignalPipe pipe({signal});
                TSignalPipe::RaiseDefault(signal);
            },
            testing::KilledBySignal(signal), "")
            << signal;
}

}  // namespace
