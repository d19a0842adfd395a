#pragma once
// Signals that end the program, turned into bytes on a pipe that the event loop reads:
// the handler only writes one byte, which is safe in a signal handler, and the program
// does its ending in the loop, where anything may run.
#include <signal.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/UniqueFd.h"

namespace platform {

class TSignalPipe {
public:
    // Catches the given signals from now on; one left ignored by whoever started the
    // program (nohup) stays ignored. One pipe at a time in the process.
    explicit TSignalPipe(std::initializer_list<int> numbers);
    // The handlers found at the start are put back.
    ~TSignalPipe();
    TSignalPipe(const TSignalPipe&) = delete;
    TSignalPipe& operator=(const TSignalPipe&) = delete;

    // Empty when every signal is caught; else why not.
    const std::string& Error() const { return FError; }
    // Readable while a caught signal waits.
    int ReadFd() const { return FRead.Get(); }
    // The next caught signal, 0 when none waits.
    int Take();
    // The signals caught (those left ignored are not).
    const std::vector<int>& Caught() const { return FCaught; }

    // Ends the process by `signal` with its default action, as if it had not been caught,
    // so whoever started the program sees how it ended.
    [[noreturn]] static void RaiseDefault(int signal);

private:
    TUniqueFd FRead;
    TUniqueFd FWrite;
    std::vector<int> FCaught;
    std::vector<std::pair<int, struct sigaction>> FPrevious;
    std::string FError;
};

}  // namespace platform
