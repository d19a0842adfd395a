// The table and one-shot calls against a scripted peer whose answers are literal bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "talvo.h"
#include "talvo/SimpSock.h"
#include "tests/talvo/Peers.h"

namespace talvo {
namespace {

using namespace talvo::test;

// Table slot used by most tests; TearDown closes every slot, so reusing the same index in each
// test does not meet -7.
constexpr int32_t kIndex = 7;
// Unit identifier; in every frame below it is byte 6, after the transaction identifier, the
// protocol identifier and the length, two bytes each.
constexpr uint8_t kUnit = 0x11;

// A PDU of 1017 bytes: a read answer of two registers, then filler.
Bytes LongPdu() {
    // Filled with 0xEE so that only the first six bytes mean anything: function 3, byte count 4,
    // then registers 1 and 2. With the unit byte the frame's length field becomes 1018 (0x03FA),
    // the largest the Length rows accept.
    Bytes pdu(1017, 0xEE);
    const uint8_t head[] = {0x03, 0x04, 0x00, 0x01, 0x00, 0x02};
    std::copy(std::begin(head), std::end(head), pdu.begin());
    return pdu;
}

// Joins a header and a PDU into one frame, for answers too long to spell out byte by byte.
Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out(a.size() + b.size());
    std::copy(a.begin(), a.end(), out.begin());
    std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(a.size()));
    return out;
}

class TalvoTable : public testing::Test {
protected:
    // Table entries outlive a test (a failed connect still keeps its slot), so every slot must be
    // closed here or the next test's Add on that index gets -7.
    void TearDown() override { EXPECT_TRUE(TALVOCloseAll()); }

    // An ASSERT here ends only this helper, not the calling test.
    void Add(const ScriptedPeer& peer, int32_t index = kIndex) {
        ASSERT_EQ(TALVOAdd(index, "127.0.0.1", peer.Port()), 0);
    }
};

// One row: what the peer does once it has read the request, and the code TALVOReadRegs must
// return.
struct ReadCase {
    const char* name;
    std::vector<Step> answer;  // after the request was read
    int32_t expected;
};

// Transaction 1, protocol 0, length 7 (the unit byte plus six PDU bytes), unit 0x11, then function
// 3, byte count 4 and the big-endian registers 1 and 2.
const Bytes kGood{0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02};
// A whole read answer of another protocol than Modbus (identifier 1), and of other values.
const Bytes kOtherProtocol{0x01, 0x00, 0x00, 0x01, 0x00, 0x07, 0x11, 0x03, 0x04, 0x0B, 0x0B, 0x0B, 0x0B};
// Same frame as kGood but with registers 0x0B0B, so a test can tell which answer a call took.
const Bytes kOtherValues{0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11, 0x03, 0x04, 0x0B, 0x0B, 0x0B, 0x0B};

// Lets gtest print a row by its name.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class TalvoReadAnswers : public TalvoTable, public testing::WithParamInterface<ReadCase> {};

TEST_P(TalvoReadAnswers, GiveTheirResult) {
    std::vector<Step> script{Read()};
    for (const Step& s : GetParam().answer) script.push_back(s);
    ScriptedPeer peer({script});
    Add(peer);
    // Filled with 0xDEAD so that a failing call which still writes the buffer is caught.
    uint16_t values[2] = {0xDEAD, 0xDEAD};
    // The 5000 ms bound checks that a stalled or malformed answer ends the call near its 400 ms
    // time-out instead of hanging it.
    const uint64_t start = TickMs();
    EXPECT_EQ(TALVOReadRegs(kIndex, kUnit, 0x0010, 2, 400, values, true), GetParam().expected);
    EXPECT_LT(TickMs() - start, 5000u);
    if (GetParam().expected == 0) {
        EXPECT_EQ(values[0], 1);
        EXPECT_EQ(values[1], 2);
    } else {
        EXPECT_EQ(values[0], 0xDEAD) << "values written on failure";
    }
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The first request after Add carries transaction 1; its length 6 counts the unit, function 3,
    // address 0x0010 and count 2.
    EXPECT_EQ(requests[0], (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x11, 0x03, 0x00, 0x10, 0x00, 0x02}));
}

// Codes the rows show: 0 success, -11 no whole usable answer in time, -3 other transaction, -4
// other unit, -13 a length field outside what is taken (0, 2, 1019 and 0xFFFF fail, while 3 in
// Exception and 1018 pass), -5 a malformed PDU, and a positive value that is the peer's exception
// code. ShortAnswer's byte count of 2 for two registers gives -5. OtherProtocolThenAnswer shows a
// protocol-1 frame being read past and the next frame taken.
INSTANTIATE_TEST_SUITE_P(
    Rows, TalvoReadAnswers,
    testing::Values(
        ReadCase{"Complete", {Send(kGood)}, 0}, ReadCase{"OneByteAtATime", {Trickle(kGood)}, 0},
        ReadCase{"Length1018", {Send(Concat({0x01, 0x00, 0x00, 0x00, 0x03, 0xFA, 0x11}, LongPdu()))}, 0},
        ReadCase{"ClosedWithoutAnswer", {Close()}, -11},
        ReadCase{"HeaderThenStall", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11})}, -11},
        ReadCase{"PartialPdu", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11, 0x03, 0x04, 0x00})}, -11},
        ReadCase{"OtherTransId",
                 {Send({0x02, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02})},
                 -3},
        ReadCase{"OtherUnit",
                 {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x12, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02})},
                 -4},
        ReadCase{"Length0", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x03})}, -13},
        ReadCase{"Length2", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x11, 0x03})}, -13},
        ReadCase{"Length1019", {Send({0x01, 0x00, 0x00, 0x00, 0x03, 0xFB, 0x11, 0x03})}, -13},
        ReadCase{"LengthFFFF", {Send({0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x11, 0x03})}, -13},
        ReadCase{
            "ShortAnswer", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x11, 0x03, 0x02, 0x00, 0x01})}, -5},
        ReadCase{"Exception", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x11, 0x83, 0x02})}, 2},
        ReadCase{"ExceptionWithoutCode", {Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x11, 0x83, 0x00})}, -5},
        ReadCase{"OtherProtocolOnly", {Send(kOtherProtocol)}, -11},
        ReadCase{"OtherProtocolThenAnswer", {Send(kOtherProtocol), Send(kGood)}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TalvoTable, IndexIsJudgedBeforeEntryBeforeArguments) {
    // An entry whose connect failed still holds its object.
    Listener refusing(-1);
    // The connect is refused (-8), yet slot 3 is kept, which gives the -9 rows an entry that
    // exists.
    ASSERT_EQ(TALVOAdd(3, "127.0.0.1", refusing.Port()), -8);
    uint16_t values[128] = {};
    uint8_t response[1017];
    int32_t responseLen = 0;
    const uint8_t request[254] = {};
    struct Case {
        int32_t index;
        uint16_t count;
        int32_t read, write, raw;
    };
    // Index 101 and -1 fall outside the table (-6) even with count 0, so the index is judged
    // first; slot 4 was never added (-10); only in slot 3 are the arguments judged, where count 0,
    // count 128 and a raw request of 254 bytes each give -9.
    const std::vector<Case> cases{
        {101, 0, -6, -6, -6}, {-1, 0, -6, -6, -6},  {4, 0, -10, -10, -10},
        {3, 0, -9, -9, -9},   {3, 128, -9, -9, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " count " << c.count);
        EXPECT_EQ(TALVOReadRegs(c.index, kUnit, 0, c.count, 100, values, true), c.read);
        EXPECT_EQ(TALVOWriteRegs(c.index, kUnit, 0, c.count, 100, values), c.write);
        EXPECT_EQ(TALVOSendAndWait(c.index, kUnit, request, response, 100, 254, &responseLen), c.raw);
    }
    // PresetReg, Close and Reinit keep the same order of index, then entry.
    EXPECT_EQ(TALVOPresetReg(101, kUnit, 0, 0, 100), -6);
    EXPECT_EQ(TALVOPresetReg(4, kUnit, 0, 0, 100), -10);
    EXPECT_EQ(TALVOClose(-1), -6);
    EXPECT_EQ(TALVOClose(4), -10);
    EXPECT_EQ(TALVOReinit(101), -6);
}

TEST_F(TalvoTable, FailedConnectKeepsTheEntryUntilClosed) {
    Listener refusing(-1);
    const int before = CountOpenFds();
    // The first Add fails its connect but occupies slot 0, so the second Add on it gets -7.
    EXPECT_EQ(TALVOAdd(0, "127.0.0.1", refusing.Port()), -8);
    EXPECT_EQ(TALVOAdd(0, "127.0.0.1", refusing.Port()), -7);
    // Close frees the slot and its descriptor; the descriptor count below returns to what it was
    // before.
    EXPECT_EQ(TALVOClose(0), 0);
    EXPECT_EQ(CountOpenFds(), before);
    // An empty host also fails the connect and still takes the slot, so it too must be closed.
    EXPECT_EQ(TALVOAdd(0, "", refusing.Port()), -8);
    EXPECT_EQ(TALVOClose(0), 0);
    EXPECT_EQ(TALVOAdd(101, "127.0.0.1", refusing.Port()), -6);
}

TEST_F(TalvoTable, ReinitConnectsAgainWithTransactionOne) {
    // Two connections: the first has no steps, and the second reads a request and answers with
    // kGood (transaction 1). Accepted() of 2 proves that Reinit dropped the first connection and
    // connected again.
    ScriptedPeer peer({{}, {Read(), Send(kGood)}});
    Add(peer);
    EXPECT_EQ(TALVOReinit(kIndex), 0);
    uint16_t values[2];
    EXPECT_EQ(TALVOReadRegs(kIndex, kUnit, 0x0010, 2, 2000, values, true), 0);
    EXPECT_EQ(peer.Accepted(), 2);
    // An empty entry has no host: the connect fails, and the entry is then in use.
    EXPECT_EQ(TALVOReinit(kIndex + 1), -8);
    // -7 shows that the failed Reinit left slot 8 occupied.
    EXPECT_EQ(TALVOAdd(kIndex + 1, "127.0.0.1", peer.Port()), -7);
}

TEST_F(TalvoTable, LateAnswerIsNotTakenForTheNextOne) {
    // The peer reads the first request and holds at Await until Release, then sends an answer for
    // transaction 1 with values 0x0B0B, flushes, reads the second request and answers it as
    // transaction 2 with values 1 and 2.
    ScriptedPeer peer(
        {{Read(), Await(),
          Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11, 0x03, 0x04, 0x0B, 0x0B, 0x0B, 0x0B}), Flush(),
          Read(), Send({0x02, 0x00, 0x00, 0x00, 0x00, 0x07, 0x11, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02})}});
    Add(peer);
    uint16_t values[2] = {};
    // The peer is holding at Await, so the call runs out its 150 ms and returns -11.
    EXPECT_EQ(TALVOReadRegs(kIndex, kUnit, 0x0010, 2, 150, values, true), -11);
    peer.Release();
    ASSERT_TRUE(peer.WaitSteps(4));  // the late answer is in our socket
    // The stale transaction-1 frame is already waiting in the socket; the second call must read
    // past it and take the transaction-2 answer, which values 1 and 2 prove.
    EXPECT_EQ(TALVOReadRegs(kIndex, kUnit, 0x0010, 2, 2000, values, true), 0);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The identifier moved on to 2 even though the first request got no answer in time.
    EXPECT_EQ(requests[1][0], 0x02) << "the unanswered request's identifier was used again";
    EXPECT_EQ(requests[1][1], 0x00);
}

// The peer closes at once; sending to the closed connection must come back as a return code,
// without the process ending on a signal.
TEST_F(TalvoTable, ClosedPeerGivesAFailureNotASignal) {
    ScriptedPeer peer({{Close()}});
    Add(peer);
    ASSERT_TRUE(peer.WaitSteps(1));
    uint16_t values[2];
    int32_t rc = 0;
    // The first tries may still give -11 before the close is noticed, so up to 20 calls are made
    // until -12 appears.
    for (int i = 0; i < 20 && rc != -12; ++i) {
        rc = TALVOReadRegs(kIndex, kUnit, 0, 2, 300, values, true);
        EXPECT_TRUE(rc == -11 || rc == -12) << rc;
    }
    EXPECT_EQ(rc, -12);
}

TEST_F(TalvoTable, WriteOf127RegistersGoesOutWhole) {
    ScriptedPeer peer(
        {{Read(), Send({0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x11, 0x10, 0x00, 0x20, 0x00, 0x7F})}});
    Add(peer);
    std::vector<uint16_t> values(127);
    // Distinct values 0xA000 + i let the test check where the last register lands.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(0xA000 + i);
    EXPECT_EQ(TALVOWriteRegs(kIndex, kUnit, 0x0020, 127, 2000, values.data()), 0);
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // 267 bytes = 7 header bytes + function + 2 address + 2 count + 1 byte count + 254 data bytes.
    ASSERT_EQ(requests[0].size(), 267u);
    // Length 0x0105 = 261 = 267 - 6, and byte count 0xFE = 2 × 127.
    EXPECT_EQ(Bytes(requests[0].begin(), requests[0].begin() + 13),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x11, 0x10, 0x00, 0x20, 0x00, 0x7F, 0xFE}));
    // The last register, 0xA000 + 126 = 0xA07E, is sent high byte first.
    EXPECT_EQ(Bytes(requests[0].end() - 2, requests[0].end()), (Bytes{0xA0, 0x7E}));
}

TEST_F(TalvoTable, RawRequestOf253BytesAndAnswerOf1017) {
    // 253 bytes, the largest raw request taken; 254 is refused with -9 in the table and with false
    // in a one-shot call.
    Bytes request(253);
    for (size_t i = 0; i < request.size(); ++i) request[i] = static_cast<uint8_t>(i);
    ScriptedPeer peer({{Read(), Send(Concat({0x01, 0x00, 0x00, 0x00, 0x03, 0xFA, 0x11}, LongPdu()))}});
    Add(peer);
    // Exactly the documented size, so that AddressSanitizer sees a byte written beyond it.
    std::vector<uint8_t> response(1017);
    int32_t responseLen = 0;
    EXPECT_EQ(TALVOSendAndWait(kIndex, kUnit, request.data(), response.data(), 2000, 253, &responseLen), 0);
    EXPECT_EQ(responseLen, 1017);
    // Only the PDU is copied into the response, without the header or the unit byte.
    EXPECT_EQ(response, LongPdu());
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Length 0x00FE = 254 = unit + 253; the request follows the unit byte unchanged.
    EXPECT_EQ(requests[0], Concat({0x01, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x11}, request));
}

TEST_F(TalvoTable, RawAnswerOfOtherTransactionIsRejected) {
    ScriptedPeer peer({{Read(), Send({0x05, 0x00, 0x00, 0x00, 0x00, 0x03, 0x11, 0x03, 0x00})}});
    Add(peer);
    const uint8_t request[] = {0x03, 0x00, 0x00, 0x00, 0x01};
    uint8_t response[1017];
    int32_t responseLen = -1;
    // Transaction 5 is not the request's, so the call gives -3; responseLen still changes from -1
    // to 1.
    EXPECT_EQ(TALVOSendAndWait(kIndex, kUnit, request, response, 2000, 5, &responseLen), -3);
    EXPECT_EQ(responseLen, 1);
}

TEST(TalvoOneShot, RawRequestOf254BytesNeverConnects) {
    Bytes request(254, 0x42);
    const Bytes answer{0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x22, 0x2B, 0x0E, 0x01};
    ScriptedPeer peer({{Read(), Reply(answer)}});
    uint8_t response[1017];
    int32_t responseLen = -1;
    // A 254-byte request fails before any connection is made; Accepted() of 1 below shows that
    // only the 253-byte call reached the peer.
    EXPECT_FALSE(UniversalTALVOSendAndWait("127.0.0.1", peer.Port(), 0x22, request.data(), response, 2000,
                                           254, &responseLen));
    EXPECT_TRUE(UniversalTALVOSendAndWait("127.0.0.1", peer.Port(), 0x22, request.data(), response, 2000, 253,
                                          &responseLen));
    // Answer length 4 = unit 0x22 + three PDU bytes, and only those three are copied.
    EXPECT_EQ(responseLen, 3);
    EXPECT_EQ(Bytes(response, response + 3), (Bytes{0x2B, 0x0E, 0x01}));
    EXPECT_EQ(peer.Accepted(), 1);
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // 260 = 7 header bytes + 253.
    EXPECT_EQ(requests[0].size(), 260u);
}

TEST(TalvoOneShot, EachCallSendsATransactionOfItsOwn) {
    const std::vector<Step> script{Read(), Reply(kGood)};
    // Three scripted connections, one for each one-shot call, since each call makes its own
    // connection.
    ScriptedPeer peer({script, script, script});
    uint16_t values[2];
    const uint8_t request[] = {0x03, 0x00, 0x10, 0x00, 0x02};
    uint8_t response[1017];
    int32_t responseLen = 0;
    EXPECT_TRUE(UniversalTALVOReadRegs("127.0.0.1", peer.Port(), kUnit, 0x0010, 2, 2000, values, true));
    EXPECT_TRUE(UniversalTALVOSendAndWait("127.0.0.1", peer.Port(), kUnit, request, response, 2000,
                                          sizeof request, &responseLen));
    EXPECT_TRUE(UniversalTALVOWriteRegs("127.0.0.1", peer.Port(), kUnit, 0x0010, 2, 2000, values));
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    std::vector<uint16_t> ids;
    // The identifier is read with byte 0 as its low byte.
    for (const Bytes& r : requests) ids.push_back(static_cast<uint16_t>(r[0] | r[1] << 8));
    // The uint16_t casts make the check hold across a wrap; for example, an ids[0] of 0xFFFF needs
    // an ids[1] of 0x0000.
    EXPECT_EQ(ids[1], static_cast<uint16_t>(ids[0] + 1));
    EXPECT_EQ(ids[2], static_cast<uint16_t>(ids[0] + 2));
}

struct SkipCase {
    const char* name;
    std::vector<Step> answers;  // after the request was read
    bool taken;
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class TalvoOneShotAnswers : public testing::TestWithParam<SkipCase> {};

// Only the answer to the call's own request is taken; whatever else comes is read past
// and leaves nothing behind, and the call ends with its time-out.
TEST_P(TalvoOneShotAnswers, OnlyTheCallsOwnAnswerIsTaken) {
    std::vector<Step> script{Read()};
    for (const Step& s : GetParam().answers) script.push_back(s);
    // Two connections with the same steps: one for the register call and one for the raw call.
    ScriptedPeer peer({script, script});
    const uint64_t start = TickMs();
    uint16_t values[2] = {0xDEAD, 0xDEAD};
    EXPECT_EQ(UniversalTALVOReadRegs("127.0.0.1", peer.Port(), kUnit, 0x0010, 2, 300, values, true),
              GetParam().taken);
    const uint8_t request[] = {0x03, 0x00, 0x10, 0x00, 0x02};
    // Filled with 0xEE; on failure all 1017 bytes must still hold it.
    std::vector<uint8_t> response(1017, 0xEE);
    int32_t responseLen = -1;
    EXPECT_EQ(UniversalTALVOSendAndWait("127.0.0.1", peer.Port(), kUnit, request, response.data(), 300,
                                        sizeof request, &responseLen),
              GetParam().taken);
    EXPECT_LT(TickMs() - start, 5000u);
    if (GetParam().taken) {
        EXPECT_EQ(values[0], 1);
        EXPECT_EQ(values[1], 2);
        // Six bytes: kGood's PDU without the header and the unit.
        ASSERT_EQ(responseLen, 6);
        EXPECT_EQ(Bytes(response.begin(), response.begin() + 6), (Bytes{0x03, 0x04, 0x00, 0x01, 0x00, 0x02}));
    } else {
        EXPECT_EQ(values[0], 0xDEAD) << "values written on failure";
        EXPECT_EQ(values[1], 0xDEAD) << "values written on failure";
        EXPECT_EQ(responseLen, 0);
        EXPECT_EQ(std::count(response.begin(), response.end(), 0xEE), 1017) << "response written on failure";
    }
}

// In the rows where taken is false, no frame is one the call takes, so both calls run to their 300
// ms time-out; PreviousWithoutEnd keeps frames coming and must still finish inside the 5000 ms
// bound.
INSTANTIATE_TEST_SUITE_P(
    Rows, TalvoOneShotAnswers,
    testing::Values(SkipCase{"Own", {Reply(kGood)}, true},
                    SkipCase{"PreviousThenOwn", {Reply(kOtherValues, -1), Reply(kGood)}, true},
                    SkipCase{"NextThenOwn", {Reply(kOtherValues, 1), Reply(kGood)}, true},
                    SkipCase{"OtherProtocolThenOwn", {Reply(kOtherProtocol), Reply(kGood)}, true},
                    SkipCase{"PreviousOnly", {Reply(kOtherValues, -1)}, false},
                    SkipCase{"OtherProtocolOnly", {Reply(kOtherProtocol)}, false},
                    SkipCase{"PreviousWithoutEnd", {Flood(kOtherValues, -1)}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One expected outcome: the code UniversalTALVOLastError must return and the reason text it must
// write.
struct OutcomeCase {
    const char* name;
    std::string host;
    uint16_t port;
    int32_t code;
    std::string reason;
};

// Beside its bool, what the thread's last one-shot call met: a connection that was never
// made sent nothing (-8); a host text that is no address, or a peer that went away, is
// named with its reason; a peer that is there and keeps silent has none.
TEST(TalvoOneShot, TheLastErrorSaysWhatTheCallMetAndWhy) {
    Listener refusing(-1);
    FullListener full;
    ScriptedPeer closesUnread({{Read(1), Close()}});
    ScriptedPeer readsAndCloses({{Read(), Close()}});
    ScriptedPeer readsAndResets({{Read(), Reset()}});
    ScriptedPeer silent;
    ScriptedPeer answering({{Read(), Reply(kGood)}, {Read(), Reply(kGood)}});
    const std::string closed = "the connection was closed by the peer";
    const std::string reset = "Connection reset by peer";
    const std::string notIPv4 = "not an IPv4 address";
    const std::string local = "127.0.0.1";
    // The code and reason come from the last call alone, so after a failure a later Answered row
    // must read 0 and an empty reason.
    const std::vector<OutcomeCase> cases{
        {"Refused", local, refusing.Port(), -8, "Connection refused"},
        {"ConnectTimedOut", local, full.Port(), -8, "Connection timed out"},
        // Closed with the request unread, the connection is reset.
        {"ClosedWithTheRequestUnread", local, closesUnread.Port(), -11, reset},
        {"ClosedAfterTheRequest", local, readsAndCloses.Port(), -11, closed},
        {"ResetAfterTheRequest", local, readsAndResets.Port(), -11, reset},
        {"Silent", local, silent.Port(), -11, ""},
        {"Answered", local, answering.Port(), 0, ""},
        {"AnsweredWithBlanksAround", " \t127.0.0.1 ", answering.Port(), 0, ""},
        {"HostName", "localhost", answering.Port(), -8, notIPv4},
        {"DottedName", "vesk-gw.local", answering.Port(), -8, notIPv4},
        {"OctetAbove255", "192.168.1.300", answering.Port(), -8, notIPv4},
        {"ThreeOctets", "127.0.0", answering.Port(), -8, notIPv4},
        {"Empty", "", answering.Port(), -8, "no IP address set"},
        {"Blank", "   ", answering.Port(), -8, "no IP address set"},
    };
    const uint8_t request[] = {0x03, 0x00, 0x10, 0x00, 0x02};
    uint8_t response[1017];
    for (const OutcomeCase& c : cases) {
        int32_t responseLen = 0;
        EXPECT_EQ(UniversalTALVOSendAndWait(c.host.c_str(), c.port, kUnit, request, response, 300,
                                            sizeof request, &responseLen),
                  c.code == 0)
            << c.name;
        // Filled with 'x' and passed one byte less than the array holds, so an empty or short
        // reason compares equal only when the call writes its terminator.
        char reason[64];
        std::fill(std::begin(reason), std::end(reason), 'x');
        EXPECT_EQ(UniversalTALVOLastError(reason, sizeof reason - 1), c.code) << c.name;
        EXPECT_EQ(std::string(reason), c.reason) << c.name;
    }
    // The answering peer was reached only by the two calls that named it as an address.
    EXPECT_EQ(answering.Accepted(), 2);
    // Refused before connecting; the reason is cut to the room given, and may be left out.
    uint16_t values[2];
    // Count 0 is refused with -9 before any connect, and nullptr with 0 room may be passed to
    // fetch just the code.
    EXPECT_FALSE(UniversalTALVOReadRegs("127.0.0.1", refusing.Port(), kUnit, 0, 0, 300, values, true));
    EXPECT_EQ(UniversalTALVOLastError(nullptr, 0), -9);
    EXPECT_FALSE(UniversalTALVOWriteRegs("127.0.0.1", refusing.Port(), kUnit, 0, 1, 300, values));
    char shortReason[11];
    // A room of 10 gives "Connection", the first ten characters of "Connection refused", with the
    // terminator in the eleventh byte.
    EXPECT_EQ(UniversalTALVOLastError(shortReason, 10), -8);
    EXPECT_EQ(std::string(shortReason), "Connection");
    // The register calls give the same reasons.
    EXPECT_FALSE(UniversalTALVOReadRegs("localhost", refusing.Port(), kUnit, 0, 1, 300, values, true));
    char why[64];
    EXPECT_EQ(UniversalTALVOLastError(why, sizeof why - 1), -8);
    EXPECT_EQ(std::string(why), notIPv4);
    EXPECT_FALSE(UniversalTALVOWriteRegs("", refusing.Port(), kUnit, 0, 1, 300, values));
    EXPECT_EQ(UniversalTALVOLastError(why, sizeof why - 1), -8);
    EXPECT_EQ(std::string(why), "no IP address set");
}

TEST(TalvoOneShot, FailuresGiveFalseAndLeaveNoDescriptor) {
    Listener refusing(-1);
    const uint8_t request[] = {0x03, 0x00, 0x00, 0x00, 0x01};
    uint8_t response[1017];
    int32_t responseLen = -1;
    uint16_t values[1];
    // Descriptors are counted first, so every failure path below must close what it opened.
    const int before = CountOpenFds();
    EXPECT_FALSE(
        UniversalTALVOSendAndWait("127.0.0.1", refusing.Port(), 1, request, response, 500, 5, &responseLen));
    EXPECT_EQ(responseLen, 0);
    EXPECT_FALSE(UniversalTALVOReadRegs("127.0.0.1", refusing.Port(), 1, 0, 1, 500, values, true));
    EXPECT_FALSE(UniversalTALVOWriteRegs("127.0.0.1", refusing.Port(), 1, 0, 1, 500, values));
    // A null host fails like an unusable one, giving false.
    EXPECT_FALSE(UniversalTALVOReadRegs(nullptr, refusing.Port(), 1, 0, 1, 500, values, true));
    EXPECT_EQ(CountOpenFds(), before);
    {
        // A peer that never answers.
        ScriptedPeer silent;
        // The silent peer lets the call run out its 100 ms; the peer is destroyed at the end of
        // the block, before the count is checked again.
        EXPECT_FALSE(UniversalTALVOReadRegs("127.0.0.1", silent.Port(), 1, 0, 1, 100, values, true));
    }
    EXPECT_EQ(CountOpenFds(), before);
    // Count 0 is refused, and so is count 128 for a write in the next line, both before anything
    // is sent.
    EXPECT_FALSE(UniversalTALVOReadRegs("127.0.0.1", refusing.Port(), 1, 0, 0, 500, values, true));
    EXPECT_FALSE(UniversalTALVOWriteRegs("127.0.0.1", refusing.Port(), 1, 0, 128, 500, values));
}

}  // namespace
}  // namespace talvo
