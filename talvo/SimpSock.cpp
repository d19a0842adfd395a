/*
 * A non-blocking IPv4 TCP client over POSIX sockets that reports failures as Winsock numbers. Each
 * failing call maps errno through kErrnoWinsock into a thread-local last error, and SetError
 * latches that into the socket's LastError. TSimpTcp::Open makes the socket and sizes its buffers,
 * then Connect waits up to ConnectTimeout. Send and ReceiveExact loop over poll until all bytes
 * move or RecvTimeout runs out. Open must come before Connect; a second Open first closes the
 * socket already held.
 */
#include "talvo/SimpSock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/Strings.h"

namespace talvo {

namespace {

// One per thread, as the Winsock last error is, so calls on other threads never overwrite it.
thread_local int tSocketError = 0;

constexpr int kSocketBufferSize = 131328;
// ReceiveExact waits in slices of at most this many milliseconds, so a set Aborted is seen within
// one slice.
constexpr int kReceivePollMs = 5;

uint64_t Remaining(uint64_t startTick, int32_t timeout) {
    // A negative time-out counts as 0; with 1000 ms and 400 elapsed, 600 remain, and with 1200
    // elapsed, 0.
    const uint64_t limit = static_cast<uint64_t>(std::max<int32_t>(timeout, 0));
    const uint64_t elapsed = TickMs() - startTick;
    return elapsed >= limit ? 0 : limit - elapsed;
}

// poll() on one descriptor, restarted after signals; 0 on time-out.
int PollOne(int fd, short events, uint64_t waitMs, short& revents) {
    // A fixed deadline keeps restarts after EINTR from stretching the total wait.
    const uint64_t deadline = TickMs() + waitMs;
    for (;;) {
        pollfd p{fd, events, 0};
        const uint64_t now = TickMs();
        const int ms = static_cast<int>(deadline > now ? deadline - now : 0);
        const int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR) continue;
        revents = p.revents;
        return rc;
    }
}

}  // namespace

namespace {

// Each errno the socket calls give and its Winsock number; where two errno values share
// a number, the first is the one its text comes from: the system's, or ours where the
// system's speaks of something else.
struct TErrnoWinsock {
    int Errno;
    int Winsock;
    const char* Text = nullptr;
};
constexpr TErrnoWinsock kErrnoWinsock[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EMSGSIZE, WSAEMSGSIZE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // A write after the peer's orderly close ("Broken pipe").
    {EPIPE, WSAEDISCON, "the connection was closed by the peer"},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

}  // namespace

// The first row with a matching errno wins; an errno missing from the table becomes
// WSASYSCALLFAILURE, and 0 stays 0.
int WinsockError(int e) {
    if (e == 0) return 0;
    for (const TErrnoWinsock& p : kErrnoWinsock)
        if (p.Errno == e) return p.Winsock;
    return WSASYSCALLFAILURE;
}

std::string WinsockErrorText(int error) {
    if (error == 0) return {};
    for (const TErrnoWinsock& p : kErrnoWinsock)
        if (p.Winsock == error) {
            if (p.Text != nullptr) return p.Text;
            // With no text of its own and none from the system, the loop breaks to the numeric
            // text; a number not in the table, such as WSASYSCALLFAILURE, gives "socket error
            // 10107".
            if (const char* text = ::strerrordesc_np(p.Errno)) return text;
            break;
        }
    return "socket error " + std::to_string(error);
}

int WSAGetLastError() {
    return tSocketError;
}
void WSASetLastError(int error) {
    tSocketError = error;
}

uint64_t TickMs() {
    using namespace std::chrono;
    // steady_clock is monotonic, so setting the wall clock never shortens or stretches a time-out.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ParseDottedQuad(std::string_view text, in_addr& address) {
    uint8_t bytes[4];
    size_t pos = 0;
    // Exactly four decimal parts of 0 to 255 are required, with no sign or blanks inside; leading
    // zeros read as decimal, so "010" is 10.
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        const size_t first = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            // Checked after every digit, so a long run of digits fails at once instead of
            // overflowing value.
            if (value > 255) return false;
            ++pos;
        }
        if (pos == first) return false;
        bytes[part] = static_cast<uint8_t>(value);
    }
    // After the fourth number only a "." may follow; what comes after it is ignored.
    if (pos < text.size() && text[pos] != '.') return false;
    static_assert(sizeof(address.s_addr) == sizeof(bytes));
    std::copy(bytes, bytes + 4, reinterpret_cast<uint8_t*>(&address.s_addr));
    return true;
}

THostText JudgeHost(std::string_view text, in_addr& address) {
    text = platform::TrimView(text);
    if (text.empty()) return THostText::Empty;
    return ParseDottedQuad(text, address) ? THostText::Address : THostText::NotIPv4;
}

int StrToAddr(const std::string& text, in_addr& address) {
    switch (JudgeHost(text, address)) {
        case THostText::Address:
            return 0;
        case THostText::Empty:
            // An empty host succeeds as INADDR_ANY; Connect refuses that address later.
            address.s_addr = htonl(INADDR_ANY);
            return 0;
        case THostText::NotIPv4:
            break;
    }
    // Anything that is not dotted-quad IPv4 is WSAEFAULT, both as the result and as the thread's
    // error; no name lookup is tried.
    WSASetLastError(WSAEFAULT);
    return WSAEFAULT;
}

int MakeSockAddr(sockaddr_in& address, const std::string& host, uint16_t port) {
    // Zeroing first clears sin_zero and any address left from before.
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return StrToAddr(host, address.sin_addr) == 0 ? 0 : WSAEFAULT;
}

TSimpSock::~TSimpSock() {
    Close();
}

int TSimpSock::SetError(int value) {
    // A nonzero value latches the thread's current Winsock error rather than value itself, so
    // callers set WSASetLastError before passing -1, and the result is that error.
    FLastError = value == 0 ? 0 : WSAGetLastError();
    return FLastError;
}

int TSimpSock::FailErrno() {
    WSASetLastError(WinsockError(errno));
    return SetError(-1);
}

void TSimpSock::DoProgress(double value) {
    if (OnProgress) OnProgress(*this, value);
}

int TSimpSock::Open() {
    // Reopening closes the socket held now; with none held it only clears LastError.
    return FHandle ? Close() : SetError(0);
}

int TSimpSock::Close() {
    if (!FHandle) return SetError(0);
    // A socket that never connected cannot be shut down; it is closed all the same.
    ::shutdown(FHandle.Get(), SHUT_WR);
    return FHandle.Close() ? SetError(0) : FailErrno();
}

int TSimpSock::Send(const void* data, size_t count) {
    if (!FHandle) {
        WSASetLastError(WSAENOTSOCK);
        return SetError(-1);
    }
    const auto* p = static_cast<const uint8_t*>(data);
    const uint64_t start = TickMs();
    while (count > 0) {
        // MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE; EPIPE comes back
        // instead.
        const ssize_t sent = ::send(FHandle.Get(), p, count, MSG_NOSIGNAL);
        if (sent > 0) {
            p += sent;
            count -= static_cast<size_t>(sent);
            continue;
        }
        // A partial send moves p on and loops; EAGAIN from a full buffer, or a zero result, waits
        // for POLLOUT below.
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno != EAGAIN) return FailErrno();
        short revents = 0;
        // Send uses RecvTimeout as its limit, counted from the start of the whole Send, not per
        // chunk.
        const int rc = PollOne(FHandle.Get(), POLLOUT, Remaining(start, RecvTimeout), revents);
        if (rc < 0) return FailErrno();
        if (rc == 0) {
            WSASetLastError(WSAETIMEDOUT);
            return SetError(-1);
        }
    }
    return SetError(0);
}

int TSimpSock::Recv(void* buffer, size_t& count) {
    ssize_t got;
    do {
        // MSG_DONTWAIT means this never blocks: with nothing waiting it fails with WSAEWOULDBLOCK.
        // count goes in as the room and comes out as the bytes read, where 0 means the peer
        // closed.
        got = ::recv(FHandle.Get(), buffer, count, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return FailErrno();
    count = static_cast<size_t>(got);
    return SetError(0);
}

int TSimpSock::ReceiveExact(uint64_t startTick, void* buffer, size_t count) {
    // Aborted is cleared on entry, so only a flag set during this call stops it; progress reports
    // 0 first, then the running byte count.
    Aborted = false;
    DoProgress(0);
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && !Aborted) {
        // left is measured from startTick, so time spent before this call counts against
        // RecvTimeout.
        const uint64_t left = Remaining(startTick, RecvTimeout);
        short revents = 0;
        // When left is 0, one poll without waiting still runs, so bytes already there are taken
        // before giving up.
        const int rc = PollOne(FHandle.Get(), POLLIN, std::min<uint64_t>(left, kReceivePollMs), revents);
        if (rc < 0) return FailErrno();
        if (rc > 0) {
            size_t got = count - done;
            if (Recv(p + done, got) != 0) {
                // A wake-up with nothing readable yet (WSAEWOULDBLOCK) just loops; every other
                // error ends the call.
                if (LastError() != WSAEWOULDBLOCK) return LastError();
            } else if (got == 0) {
                // The peer closed: nothing more can arrive, so waiting out the time-out is useless.
                WSASetLastError(WSAEDISCON);
                return SetError(-1);
            } else {
                done += got;
                DoProgress(static_cast<double>(done));
            }
        }
        // The loop ends only after that last zero-wait pass still left the bytes short.
        if (done < count && left == 0) break;
    }
    // Aborted is checked first, so a flag set in the last progress call reports kAborted even when
    // every byte arrived.
    if (Aborted) {
        WSASetLastError(kAborted);
        return SetError(-1);
    }
    if (done < count) {
        WSASetLastError(WSAETIMEDOUT);
        return SetError(-1);
    }
    return SetError(0);
}

void TSimpSock::DiscardInput() {
    // Only what is waiting now: a peer that keeps sending cannot hold the caller here.
    int waiting = 0;
    // FIONREAD gives the bytes queued now; without a socket, or when ioctl fails, nothing is
    // discarded.
    if (!FHandle || ::ioctl(FHandle.Get(), FIONREAD, &waiting) != 0) return;
    uint8_t scratch[1024];
    while (waiting > 0) {
        const size_t want = std::min(sizeof scratch, static_cast<size_t>(waiting));
        const ssize_t got = ::recv(FHandle.Get(), scratch, want, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        // A zero read (peer closed) or any other error ends the discarding early.
        if (got <= 0) return;
        waiting -= static_cast<int>(got);
    }
}

TSimpTcp::TSimpTcp() {
    // A TCP socket waits longer than the 200 ms the base class starts with.
    RecvTimeout = 1000;
    ConnectTimeout = 1000;
}

int TSimpTcp::Open() {
    if (const int rc = TSimpSock::Open(); rc != 0) return rc;
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    FHandle.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!FHandle) return FailErrno();
    const int flags = ::fcntl(FHandle.Get(), F_GETFL);
    // Non-blocking mode is needed: connect then returns EINPROGRESS, and Send and Recv rely on
    // poll instead of blocking.
    if (flags == -1 || ::fcntl(FHandle.Get(), F_SETFL, flags | O_NONBLOCK) == -1) return FailErrno();
    // Each buffer size is requested and then read back into FRecvBufSize or FSendBufSize, because
    // the kernel may store a different size than the one asked for.
    for (auto [option, field] : {std::pair{SO_RCVBUF, &FRecvBufSize}, std::pair{SO_SNDBUF, &FSendBufSize}}) {
        const int size = kSocketBufferSize;
        socklen_t len = sizeof *field;
        if (::setsockopt(FHandle.Get(), SOL_SOCKET, option, &size, sizeof size) == -1 ||
            ::getsockopt(FHandle.Get(), SOL_SOCKET, option, field, &len) == -1)
            return FailErrno();
    }
    return SetError(0);
}

bool TSimpTcp::WaitWritable() {
    short revents = 0;
    // A negative ConnectTimeout counts as 0: one poll that does not wait.
    const auto wait = static_cast<uint64_t>(std::max<int32_t>(ConnectTimeout, 0));
    const int rc = PollOne(FHandle.Get(), POLLOUT, wait, revents);
    // Anything other than one ready descriptor fails: a poll error gives errno's number, a
    // time-out gives WSAETIMEDOUT.
    if (rc != 1) {
        WSASetLastError(rc < 0 ? WinsockError(errno) : WSAETIMEDOUT);
        SetError(-1);
    }
    return rc == 1;
}

int TSimpTcp::Connect() {
    if (!FHandle) {
        WSASetLastError(WSAENOTSOCK);
        return SetError(-1);
    }
    sockaddr_in address;
    if (MakeSockAddr(address, Host, Port) != 0) return SetError(-1);
    // The empty host means "any address"; connecting there would reach this machine.
    if (address.sin_addr.s_addr == htonl(INADDR_ANY)) {
        WSASetLastError(WSAEADDRNOTAVAIL);
        return SetError(-1);
    }
    if (::connect(FHandle.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return SetError(0);
    // A non-blocking connect seldom finishes at once; EINPROGRESS, or EINTR, which leaves the
    // attempt going on, leads to the wait below.
    if (errno != EINPROGRESS && errno != EINTR) return FailErrno();
    if (!WaitWritable()) return LastError();
    // Writable also means "failed": the outcome is in SO_ERROR.
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(FHandle.Get(), SOL_SOCKET, SO_ERROR, &error, &len) == -1) return FailErrno();
    if (error != 0) {
        // SO_ERROR holds an errno value, so ECONNREFUSED, for one, comes out as WSAECONNREFUSED.
        WSASetLastError(WinsockError(error));
        return SetError(-1);
    }
    return SetError(0);
}

}  // namespace talvo
