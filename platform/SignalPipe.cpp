/*
 * Turns caught signals into bytes on a nonblocking pipe: the handler writes the signal number,
 * Take reads it back in ordinary code, and the destructor restores each handler it replaced.
 * RaiseDefault ends the process with a signal's default action.
 */
#include "platform/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>

#include "platform/ErrnoText.h"
#include "platform/FormatSettings.h"

namespace platform {

namespace {

// The handler's only state: a plain int, written before any handler is installed.
volatile sig_atomic_t gWriteFd = -1;

void OnSignal(int signal) {
    // write may change errno, and the interrupted code may be reading it.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that ends the program: this one may go.
    [[maybe_unused]] const ssize_t n = ::write(gWriteFd, &byte, 1);
    errno = saved;
}

}  // namespace

TSignalPipe::TSignalPipe(std::initializer_list<int> numbers) {
    assert(gWriteFd == -1 && "one signal pipe at a time");
    int ends[2];
    // O_NONBLOCK keeps the handler from blocking on a full pipe and makes Take return at once when
    // no byte waits.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        FError = "signal pipe: " + ErrnoText(errno);
        return;
    }
    FRead.Reset(ends[0]);
    FWrite.Reset(ends[1]);
    // Set before any handler is installed, so a signal arriving right away finds the descriptor.
    gWriteFd = FWrite.Get();
    for (const int signal : numbers) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0) {
            FError = "signal " + IntToStr(signal) + ": " + ErrnoText(errno);
            continue;
        }
        // A signal ignored at start stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Calls interrupted by the signal restart instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        if (::sigaction(signal, &action, nullptr) != 0) {
            FError = "signal " + IntToStr(signal) + ": " + ErrnoText(errno);
            continue;
        }
        // Only replaced handlers are recorded, so the destructor restores just those.
        FPrevious.emplace_back(signal, previous);
        FCaught.push_back(signal);
    }
}

TSignalPipe::~TSignalPipe() {
    for (auto it = FPrevious.rbegin(); it != FPrevious.rend(); ++it)
        ::sigaction(it->first, &it->second, nullptr);
    gWriteFd = -1;
}

int TSignalPipe::Take() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(FRead.Get(), &byte, 1);
        if (n == 1) return byte;
        // An empty pipe (EAGAIN) or any other failure gives 0, which is no signal number.
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

void TSignalPipe::RaiseDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    // A signal whose default is not to end the process.
    std::_Exit(128 + signal);
}

}  // namespace platform
