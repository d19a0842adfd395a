/*
 * Implements the test peers: step factories, a ScriptedPeer that plays one script per accepted
 * connection on its own thread, a ModbusServer child process, and small listener helpers.
 * ScriptedPeer's constructor binds and listens on a loopback ephemeral port before it starts Run.
 * Run accepts connections and hands each step of the matching script to RunStep. The test thread
 * uses Requests, WaitSteps and Release, which share FMutex and FChanged with the peer thread.
 * FStop, set by the destructor, ends the accept loop and every polling read within about 20 ms.
 */
#include "tests/talvo/Peers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace talvo::test {

using namespace std::chrono_literals;

// Aggregate initialization fills kind, bytes, count and idOffset in declaration order, and members
// left out keep their default of 0.
Step Read(size_t count) {
    return {Step::Read, {}, count};
}
Step Send(Bytes bytes) {
    return {Step::Send, std::move(bytes)};
}
Step Reply(Bytes bytes, int idOffset) {
    return {Step::Reply, std::move(bytes), 0, idOffset};
}
Step Flood(Bytes bytes, int idOffset) {
    return {Step::Flood, std::move(bytes), 0, idOffset};
}
Step Trickle(Bytes bytes) {
    return {Step::Trickle, std::move(bytes)};
}
Step Flush() {
    return {Step::Flush, {}};
}
Step Await() {
    return {Step::Await, {}};
}
Step Close() {
    return {Step::Close, {}};
}
Step Reset() {
    return {Step::Reset, {}};
}

namespace {

// Reads back the port the kernel picked for a socket bound to port 0, converting it from network
// order, and throws if getsockname fails.
uint16_t BoundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("getsockname");
    return ntohs(addr.sin_port);
}

// Binding to port 0 makes the kernel choose a free ephemeral port; the address is loopback unless
// anyAddress is set, and the returned handle owns the close-on-exec descriptor.
platform::TUniqueFd BindEphemeral(bool anyAddress) {
    platform::TUniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind");
    return fd;
}

}  // namespace

// Listening starts before the thread and before the constructor returns, so a client may connect
// as soon as Port() is known, and its connection waits in the backlog of 16 until Run accepts it.
ScriptedPeer::ScriptedPeer(std::vector<std::vector<Step>> scripts) : FScripts(std::move(scripts)) {
    FListener = BindEphemeral(false);
    if (listen(FListener.Get(), 16) != 0) throw std::runtime_error("listen");
    FPort = BoundPort(FListener.Get());
    FThread = std::thread([this] { Run(); });
}

// Release wakes a thread blocked in an Await step, which then sees FStop and fails its step; the
// join comes last because Run still uses the members.
ScriptedPeer::~ScriptedPeer() {
    FStop = true;
    Release();
    FThread.join();
}

// Returns a copy taken under the lock, so the caller never shares the vector the peer thread
// appends to.
std::vector<Bytes> ScriptedPeer::Requests() {
    std::lock_guard lock(FMutex);
    return FRequests;
}

void ScriptedPeer::Release() {
    std::lock_guard lock(FMutex);
    FReleased = true;
    FChanged.notify_all();
}

// The predicate is checked under FMutex before any waiting, so steps finished before the call
// count too: WaitSteps(1) returns true at once if one step is already done.
bool ScriptedPeer::WaitSteps(int count, int timeoutMs) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FStepsDone >= count; });
}

void ScriptedPeer::Run() {
    // next indexes the script for the next accepted connection; once every script is used, later
    // connections run no steps and are only held.
    size_t next = 0;
    // Connections kept open until the peer ends.
    std::vector<platform::TUniqueFd> held;
    while (!FStop) {
        pollfd p{FListener.Get(), POLLIN, 0};
        // A 20 ms poll instead of a blocking accept lets the loop notice FStop.
        if (poll(&p, 1, 20) <= 0) continue;
        platform::TUniqueFd fd(accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd) continue;
        ++FAccepted;
        bool keep = true;
        // transId belongs to one connection: each Read sets it, and later Reply and Flood steps on
        // that connection use it.
        uint16_t transId = 0;
        if (next < FScripts.size()) {
            for (const Step& step : FScripts[next]) {
                // Close and Reset only decide how the descriptor ends: Close lets it drop at the
                // end of this iteration, and Reset first sets a zero linger so that closing sends
                // a reset. Steps after either still run on the open socket.
                if (step.kind == Step::Close || step.kind == Step::Reset) {
                    keep = false;
                    const linger abort{1, 0};
                    if (step.kind == Step::Reset)
                        setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                } else if (!RunStep(fd.Get(), step, transId)) {
                    // A failed step ends the script; the steps after it are neither run nor
                    // counted.
                    break;
                }
                // Every finished step, Close and Reset included, raises FStepsDone, which
                // WaitSteps counts across all connections.
                std::lock_guard lock(FMutex);
                ++FStepsDone;
                FChanged.notify_all();
            }
            ++next;
        }
        // Held descriptors stay open until Run returns, so the client sees a stalled peer rather
        // than a close.
        if (keep) held.push_back(std::move(fd));
    }
}

// Loops because recv may return fewer bytes than asked; it returns false on an orderly close, on
// an error, or when FStop stops it before count bytes arrived.
bool ScriptedPeer::ReadFully(int fd, uint8_t* p, size_t count) {
    while (count > 0 && !FStop) {
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, 20) <= 0) continue;
        const ssize_t n = recv(fd, p, count, 0);
        if (n <= 0) return false;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return count == 0;
}

bool ScriptedPeer::RunStep(int fd, const Step& step, uint16_t& transId) {
    switch (step.kind) {
        case Step::Read: {
            // With count 0 it first reads the 6-byte header, whose bytes 4 and 5 give the
            // big-endian length of the rest: 00 06 there makes rest 6 and a 12-byte frame.
            Bytes request(step.count != 0 ? step.count : 6);
            if (!ReadFully(fd, request.data(), request.size())) return false;
            if (step.count == 0) {
                const size_t rest = static_cast<size_t>(request[4] << 8 | request[5]);
                request.resize(6 + rest);
                if (!ReadFully(fd, request.data() + 6, rest)) return false;
            }
            // The identifier travels in host order.
            if (request.size() >= sizeof transId) std::memcpy(&transId, request.data(), sizeof transId);
            std::lock_guard lock(FMutex);
            FRequests.push_back(std::move(request));
            return true;
        }
        case Step::Send:
            // The step succeeds only if one send takes the whole buffer; MSG_NOSIGNAL turns a
            // write to a closed peer into an error return instead of SIGPIPE.
            return send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(step.bytes.size());
        case Step::Reply:
        case Step::Flood: {
            Bytes bytes = step.bytes;
            // The sum is truncated to 16 bits (transId 0xFFFF with offset 1 gives 0) and written
            // in host order over the first two bytes, so the step's bytes must hold at least two.
            const auto id = static_cast<uint16_t>(transId + step.idOffset);
            std::memcpy(bytes.data(), &id, sizeof id);
            const auto sendAll = [&] {
                return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(bytes.size());
            };
            if (step.kind == Step::Reply) return sendAll();
            // Many frames a send, so that the client always finds the next one waiting.
            const Bytes one = bytes;
            for (int i = 1; i < 100; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
            // Repeats until a send fails or FStop is set; the step counts as done either way.
            while (!FStop && sendAll()) {
            }
            return true;
        }
        case Step::Trickle:
            for (uint8_t b : step.bytes) {
                if (send(fd, &b, 1, MSG_NOSIGNAL) != 1) return false;
                std::this_thread::sleep_for(1ms);
            }
            return true;
        case Step::Flush: {
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            int unacked = 0;
            // SIOCOUTQ reports the bytes still in the send queue; the loop checks every 1 ms for
            // up to 5 s, and the step fails if bytes remain.
            while (ioctl(fd, SIOCOUTQ, &unacked) == 0 && unacked > 0 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            return unacked == 0;
        }
        case Step::Await: {
            std::unique_lock lock(FMutex);
            // FReleased is a flag that is cleared here, so Releases made before the Await is
            // reached collapse into a single pass.
            FChanged.wait(lock, [&] { return FReleased; });
            FReleased = false;
            return !FStop;
        }
        case Step::Close:
        case Step::Reset:
            // Run handles these itself and never passes them here.
            break;
    }
    return true;
}

// Starts tcp_server, with --late if asked, and takes the port from its first output line; a line
// not starting with "PORT " leaves FPort 0, and the constructor throws with that line.
ModbusServer::ModbusServer(bool late) {
    std::vector<std::string> args{HALVO_BIN_DIR "/tcp_server"};
    if (late) args.push_back("--late");
    FProcess = std::make_unique<peers::TPeerProcess>(args);
    const std::string line = FProcess->FirstLine();
    if (line.rfind("PORT ", 0) == 0) FPort = static_cast<uint16_t>(std::stoi(line.substr(5)));
    if (FPort == 0) throw std::runtime_error("tcp_server did not start: '" + line + "'");
}

ModbusServer::~ModbusServer() = default;

// The port is read after bind, so it is valid even when listen is skipped.
Listener::Listener(int backlog, bool anyAddress) : FFd(BindEphemeral(anyAddress)) {
    if (backlog >= 0 && listen(FFd.Get(), backlog) != 0) throw std::runtime_error("listen");
    FPort = BoundPort(FFd.Get());
}

FullListener::FullListener() {
    // Backlog 0 queues one connection; further SYNs are dropped while nobody accepts.
    for (int i = 0; i < 2; ++i) {
        platform::TUniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd) throw std::runtime_error("socket");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(FListener.Port());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Connects are nonblocking, so connect returns at once and its result is ignored; the poll
        // gives each handshake up to 200 ms before the next connect.
        connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        pollfd p{fd.Get(), POLLOUT, 0};
        poll(&p, 1, 200);
        // The fillers stay open as long as the object lives, which keeps the queue occupied.
        FFillers.push_back(std::move(fd));
    }
}

// Counts the entries of /proc/self/fd other than . and ..; the directory's own descriptor is
// counted too, which cancels out when two counts are compared. Returns -1 if the directory cannot
// be opened.
int CountOpenFds() {
    const platform::TUniqueDir dir(opendir("/proc/self/fd"));
    if (!dir) return -1;
    int count = 0;
    while (const dirent* e = readdir(dir.Get()))
        if (e->d_name[0] != '.') ++count;
    return count;
}

}  // namespace talvo::test
