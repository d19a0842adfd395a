// The device transfers against a scripted device behind the serial-link interface:
// every answer and every wait is scripted, nothing depends on time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/device/Halvobase.h"
#include "app/device/TransferGuard.h"
#include "app/events/EventTables.h"
#include "platform/DateTime.h"
#include "platform/Waiter.h"
#include "tests/app/device/DeviceFixtures.h"
#include "tests/app/device/ScriptedDevice.h"

namespace app {
namespace {

using test::Area;
using test::Bytes;
using test::Pattern;
using test::TFault;
using test::Today;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Lines = std::vector<std::string>;
using Failure = THalvo::TTransferFailure;

// Register address at which the scripted device keeps parset 1. The test of the default map sees
// it in a request as the bytes 0x08, 0x80, since 2176 = 0x0880.
constexpr int kParset1Field = 2176;
// Register address of parset 2. It lies 256 registers above parset 1, so the parset 1 area holds
// at most 256 registers, or 512 bytes.
constexpr int kParset2Field = 2432;

using TransferTest = test::TTransferTest;

// One row of the log-trimming test: how many lines the log holds before AddMessage, how many it
// holds after, and which line must then come first.
struct LogCase {
    int before;
    int after;
    std::string first;
};

TEST_F(TransferTest, TheLogKeepsAtMost2000LinesAndThenFallsBelow1000) {
    for (const LogCase& c : {LogCase{2000, 2001, "line 0"}, LogCase{2001, 1000, "line 1002"}}) {
        // Only the lines are cleared here, so both rows share the fixture's log object.
        log.Lines.clear();
        for (int i = 0; i < c.before; ++i) log.Lines.push_back("line " + std::to_string(i));
        halvo.AddMessage("new");
        EXPECT_EQ(log.Count(), c.after) << c.before;
        EXPECT_EQ(log.Lines.front(), c.first) << c.before;
        EXPECT_EQ(log.Lines.back(), "new");
    }
}

// The first call meets an empty log and must neither fail nor remove anything. The second call
// removes only the last line, "b".
TEST_F(TransferTest, RemoveLastMessageOnAnEmptyLogDoesNothing) {
    halvo.RemoveLastMessage();
    halvo.AddMessage("a");
    halvo.AddMessage("b");
    halvo.RemoveLastMessage();
    EXPECT_THAT(log.Lines, ElementsAre("a"));
}

// One hex-dump row: how many bytes to dump and the exact log lines expected.
struct HexCase {
    std::size_t bytes;
    Lines lines;
};

// The rows cover an empty input, a partial line, exactly one full line, one byte past it and two
// full lines. Each byte is written as two hex digits and a space, sixteen to a line, and a
// trailing partial line is still written.
TEST_F(TransferTest, HexDumpWritesSixteenBytesALineWithinOneUpdate) {
    const std::string row = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
    for (const HexCase& c :
         {HexCase{0, {}}, HexCase{3, {"00 01 02 "}}, HexCase{16, {row}}, HexCase{17, {row, "10 "}},
          HexCase{32, {row, "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F "}}}) {
        // The whole log is reset, update counters included, so that each row's LinesInUpdate and
        // UpdateDepth count only that row's dump.
        log = {};
        Bytes b(c.bytes);
        // Byte i holds the value i, so in the 17-byte row the seventeenth byte (index 16) prints
        // as "10 ".
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
        halvo.HexDump(b);
        EXPECT_EQ(log.Lines, c.lines) << c.bytes;
        // Every dumped line is counted inside the update, and the depth is back at 0 afterwards:
        // the dump opens and closes its update even when it writes no line.
        EXPECT_EQ(log.LinesInUpdate, static_cast<int>(c.lines.size()));
        EXPECT_EQ(log.UpdateDepth, 0);
    }
    // High byte values check that the hex digits come out upper-case.
    log = {};
    halvo.HexDump(Bytes{0xAB, 0xCD, 0xEF});
    EXPECT_THAT(log.Lines, ElementsAre("AB CD EF "));
}

// One Identify row: the fault on the first answer, the log lines expected after the title, and the
// failure kind that should be recorded.
struct AnswerCase {
    TFault fault;
    Lines lines;
    Failure failure;
};

// For a faulty answer, the title "Identification of device:" stays as it is and a line with the
// reason follows. A bad, swapped, short or over-long CRC frame all report as a CRC error. An
// exception from another address reports as a different address, not as an exception.
TEST_F(TransferTest, EachFaultyAnswerFailsWithItsLine) {
    const std::string crc = "CRC error, cancel reading";
    const std::string address = "Answer of different address device, cancel reading";
    const std::vector<AnswerCase> cases{
        {TFault::None, {}, Failure::None},
        {TFault::TimeOut, {"TimeOut, cancel reading"}, Failure::TimeOut},
        {TFault::BadCrc, {crc}, Failure::CrcError},
        {TFault::SwappedCrc, {crc}, Failure::CrcError},
        {TFault::Short, {crc}, Failure::CrcError},
        {TFault::OverLong, {crc}, Failure::CrcError},
        {TFault::OtherAddress, {address}, Failure::OtherAddress},
        {TFault::Exception, {"Exception answer, cancel reading"}, Failure::Exception},
        {TFault::OtherAddressException, {address}, Failure::OtherAddress},
    };
    for (const AnswerCase& c : cases) {
        log = {};
        device.Requests.clear();
        // Faults maps a 1-based request number to the fault the device scripts into its answer;
        // here it is the identification request.
        device.Faults = {{1, c.fault}};
        // The request list is cleared above so that request number 1 is this Identify in every
        // row.
        halvo.Identify();
        Lines expected{"Identification of device:"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // A clean answer appends the type to the title line itself rather than writing a second
        // line. The fixture's default identification gives VESK-3.
        if (c.fault == TFault::None) expected = {"Identification of device:VESK-3"};
        EXPECT_EQ(log.Lines, expected) << static_cast<int>(c.fault);
        // The error flag is set exactly when a failure is recorded, and a failed answer never sets
        // the cancel flag.
        EXPECT_EQ(halvo.ErrorFlag(), c.failure != Failure::None) << static_cast<int>(c.fault);
        EXPECT_EQ(halvo.LastFailure(), c.failure) << static_cast<int>(c.fault);
        EXPECT_FALSE(halvo.CancelFlag());
        // Even the over-long answer must not be kept beyond kMaxAnswerBytes.
        EXPECT_LE(halvo.Answer().size(), kMaxAnswerBytes);
    }
}

// The first byte of the request passed in (0) is replaced by the configured device number 7, and
// the last two zero bytes are replaced by a CRC that CheckCRC16 accepts.
TEST_F(TransferTest, TheRequestCarriesTheDeviceNumberAndItsCrc) {
    SetOptions([](TReadOptions& o) { o.DeviceNumber = 7; });
    device.Address = 7;
    halvo.Transact(Bytes{0, 3, 0x0E, 0x78, 0, 8, 0, 0});
    ASSERT_EQ(device.Requests.size(), 1u);
    const Bytes& r = device.Requests[0];
    EXPECT_THAT(Bytes(r.begin(), r.begin() + 6), ElementsAre(7, 3, 0x0E, 0x78, 0, 8));
    EXPECT_TRUE(CheckCRC16(r.data(), r.size()));
    EXPECT_FALSE(halvo.ErrorFlag());
    // An answer to 8 registers has 16 data bytes, plus address, function and byte count, plus 2
    // CRC bytes: 21 bytes.
    EXPECT_EQ(halvo.Answer().size(), 21u);
    EXPECT_THAT(waiter.Waits, ElementsAre(7u));
}

// WriteLimit 3 lets only 3 of the request's bytes through. The failure is recorded as WriteFailed,
// yet the log shows the time-out line.
TEST_F(TransferTest, AShortWriteFailsTheTransaction) {
    device.WriteLimit = 3;
    // 31 is the address the fixture's device answers to, as the 1F and 31 at the start of the
    // requests checked elsewhere show.
    halvo.Transact(BuildIdentRequest(31));
    EXPECT_TRUE(halvo.ErrorFlag());
    EXPECT_EQ(halvo.LastFailure(), Failure::WriteFailed);
    EXPECT_THAT(log.Lines, ElementsAre("TimeOut, cancel reading"));
}

// An empty request sends nothing and sets only the cancel flag, not the error flag.
TEST_F(TransferTest, AnEmptyRequestIsACancel) {
    halvo.Transact({});
    EXPECT_TRUE(halvo.CancelFlag());
    EXPECT_FALSE(halvo.ErrorFlag());
    EXPECT_TRUE(device.Requests.empty());
}

// The whole late frame sits on the line before the identification request is sent. It has a valid
// CRC and this device's address, so only discarding what waits before a request keeps the
// identification from reading it as its answer.
TEST_F(TransferTest, ALateAnswerWaitingOnTheLineIsNotReadAsTheNextOne) {
    // The whole answer to an earlier request, CRC and all, that came after its time-out.
    Bytes late{0x1F, 0x03, 0x02, 0x12, 0x34, 0, 0};
    // The CRC covers the first five bytes and fills the last two, so the late frame cannot be
    // rejected on its CRC.
    AddCRC16(late.data(), late.size() - 2);
    device.Stale = late;
    device.Identification = "V3ABCDEFGHIJKLMN";
    halvo.Identify();
    EXPECT_FALSE(halvo.ErrorFlag());
    EXPECT_EQ(log.Lines, Lines{"Identification of device:VESK-3"});
}

// Tracing adds four lines between the title and the result: "Send:", the 8-byte request on one
// line, "Receive:", and the 21-byte answer split 16 + 5.
TEST_F(TransferTest, TracingShowsBothFramesInHexadecimal) {
    halvo.TraceMessages = true;
    device.Identification = "V3ABCDEFGHIJKLMN";
    halvo.Identify();
    ASSERT_EQ(log.Lines.size(), 7u);
    EXPECT_EQ(log.Lines[0], "Identification of device:");
    EXPECT_EQ(log.Lines[1], "Send:");
    EXPECT_EQ(log.Lines[2].substr(0, 18), "1F 03 0E 78 00 08 ");
    // Each byte takes three characters, so the 8-byte request line is 24 characters long.
    EXPECT_EQ(log.Lines[2].size(), 8u * 3);
    EXPECT_EQ(log.Lines[3], "Receive:");
    // The first answer line holds address 0x1F, function 3, byte count 0x10 and the first 13
    // identification bytes.
    EXPECT_EQ(log.Lines[4], "1F 03 10 56 33 41 42 43 44 45 46 47 48 49 4A 4B ");
    EXPECT_EQ(log.Lines[5].substr(0, 9), "4C 4D 4E ");
    // The second answer line holds the last 3 identification bytes and the 2 CRC bytes, 15
    // characters in all.
    EXPECT_EQ(log.Lines[5].size(), 5u * 3);
    EXPECT_EQ(log.Lines[6], "Identification of device:VESK-3");
}

// One identification row: the device's text, a fault, the single expected log line, the restart
// event kind of the table in use and the expected unit version.
struct IdentCase {
    std::string ident;
    TFault fault;
    std::string line;
    uint8_t restartKind;  // of the event table in use: 7 Vesk-2, 8 Vesk-3
    std::string unitVersion;
};

// The unit version is the identification text split at its middle by an underscore: 16 characters
// give "V2ABCDEF_GHIJKLMN", and 6 give "XXA_BCD". The text ends at the first zero byte, as in the
// row with a NUL after "V3AB", which gives "V3_AB".
TEST_F(TransferTest, TheIdentificationSetsTheDeviceType) {
    const std::vector<IdentCase> cases{
        {"V2ABCDEFGHIJKLMN", TFault::None, "Identification of device:VESK-2", kEvKindRestart1,
         "V2ABCDEF_GHIJKLMN"},
        {std::string("V3AB\0CDEF", 9), TFault::None, "Identification of device:VESK-3", kEvKindRestart2,
         "V3_AB"},
        {"XXABCD", TFault::None, "Identification of device:?", kEvKindRestart1, "XXA_BCD"},
        // The text ends with the answer's byte count, here 10 of the 16 data bytes.
        {"V3ABCDEFGHIJKLMN", TFault::ByteCountBeyondData, "Identification of device:VESK-3", kEvKindRestart2,
         "V3ABC_DEFGH"},
    };
    for (const IdentCase& c : cases) {
        log = {};
        device.Requests.clear();
        // Unit version and device type are reset for every row. Type 1 is the type whose event
        // table has restart kind kEvKindRestart1, which the unknown "XXABCD" row must then keep.
        halvo.SetUnitVersion("");
        halvo.SetDeviceType(1);
        device.Identification = c.ident;
        device.Faults = {{1, c.fault}};
        halvo.Identify();
        EXPECT_THAT(log.Lines, ElementsAre(c.line)) << c.unitVersion;
        // An unknown identification leaves the type that was set.
        EXPECT_EQ(halvo.EventTable()[kEvCodeRestart].Kind, c.restartKind) << c.unitVersion;
        EXPECT_EQ(halvo.GetUnitVersion(), c.unitVersion);
        EXPECT_FALSE(halvo.ErrorFlag());
    }
}

// An answer with another function code counts as a failure of its own, UnexpectedFunction, and no
// unit version is set from it.
TEST_F(TransferTest, AnIdentificationOfAnotherFunctionIsAFailure) {
    device.Faults = {{1, TFault::WrongFunction}};
    halvo.Identify();
    EXPECT_TRUE(halvo.ErrorFlag());
    EXPECT_EQ(halvo.LastFailure(), Failure::UnexpectedFunction);
    EXPECT_EQ(halvo.GetUnitVersion(), "");
}

// Without a map file, parset 1 is one request for 119 registers (238 bytes) starting at 0x0880. A
// success stores the data and its length, dates it today, marks the document modified, logs one OK
// line and raises the Zestaw1 event.
TEST_F(TransferTest, TheDefaultMapReadsParset1InOneFrame) {
    device.PutWords(kParset1Field, Pattern(238, 1));
    halvo.ReadParset(1);
    ASSERT_EQ(device.Requests.size(), 1u);
    EXPECT_THAT(Bytes(device.Requests[0].begin(), device.Requests[0].begin() + 6),
                ElementsAre(31, 3, 0x08, 0x80, 0x00, 119));
    EXPECT_EQ(halvo.GetParset1Length(), 238);
    EXPECT_EQ(Area(halvo.Parset1Data(), 238), Pattern(238, 1));
    EXPECT_EQ(halvo.GetParset1ReadDate(), Today());
    EXPECT_TRUE(halvo.Modified());
    EXPECT_THAT(log.Lines, ElementsAre("Read parset 1 :OK"));
    EXPECT_THAT(events, ElementsAre("Zestaw1"));
    // A set read waits twice for its single frame: once for the answer and once after it, matching
    // the wait numbering the cancel tests rely on.
    EXPECT_THAT(waiter.Waits, ElementsAre(7u, 7u));
}

// With tracing on, the reading first logs its title line "Read parset 2" and ends with the OK
// line.
TEST_F(TransferTest, Parset2ComesFromItsOwnRegisters) {
    device.PutWords(kParset2Field, Pattern(238, 2));
    halvo.TraceMessages = true;
    halvo.ReadParset(2);
    EXPECT_EQ(Area(halvo.Parset2Data(), 238), Pattern(238, 2));
    EXPECT_EQ(halvo.GetParset2ReadDate(), Today());
    EXPECT_EQ(log.Lines.front(), "Read parset 2");
    EXPECT_EQ(log.Lines.back(), "Read parset 2 :OK");
    EXPECT_THAT(events, ElementsAre("Zestaw2"));
}

// ZNS_SIZE=200 splits the set into frames of 125 and 75 registers, and each fault hits the second
// frame. The old set, its length, its date and the modified flag must all survive, so the first
// frame's data must not reach the set either.
TEST_F(TransferTest, AFailedParsetLeavesTheOldSetWhole) {
    UseMap("ZNS_SIZE=200\n");  // two frames: 125 and 75 registers
    device.PutWords(kParset1Field, Pattern(400, 5));
    for (TFault fault : {TFault::TimeOut, TFault::Exception, TFault::WrongFunction,
                         TFault::ByteCountBeyondData, TFault::BadCrc}) {
        device.Requests.clear();
        device.Faults = {{2, fault}};
        // Pattern 9 over the full 512 bytes makes any partial copy from the device's pattern 5
        // visible.
        SetParset1(Pattern(512, 9));
        halvo.SetParset1Length(400);
        halvo.SetParset1ReadDate(123.0);
        halvo.SetModified(false);
        log = {};
        events.clear();
        halvo.ReadParset(1);
        const int f = static_cast<int>(fault);
        // Exactly two requests: the reading stops at the failing frame.
        EXPECT_EQ(device.Requests.size(), 2u) << f;
        EXPECT_TRUE(halvo.ErrorFlag()) << f;
        EXPECT_EQ(Area(halvo.Parset1Data(), 512), Pattern(512, 9)) << f;
        EXPECT_EQ(halvo.GetParset1Length(), 400) << f;
        EXPECT_EQ(halvo.GetParset1ReadDate(), 123.0) << f;
        EXPECT_FALSE(halvo.Modified()) << f;
        EXPECT_TRUE(events.empty()) << f;
        EXPECT_EQ(log.Lines.front(), "Read parset 1") << f;
        EXPECT_THAT(log.Lines, testing::Not(testing::Contains("Read parset 1 :OK"))) << f;
    }
}

// One row for the set size: the ZNS_SIZE text, the register count of each read frame, and the
// resulting length in bytes.
struct SizeCase {
    std::string size;
    std::vector<int> frames;
    uint16_t length;
};

// ZNS_SIZE is clamped to the 256-register parset area. Both 300 and 256 read 512 bytes as 125 +
// 125 + 6, and -5 reads nothing, stores length 0 and raises no error.
TEST_F(TransferTest, TheSetSizeIsTakenWithinTheParsetArea) {
    for (const SizeCase& c :
         {SizeCase{"300", {125, 125, 6}, 512}, SizeCase{"-5", {}, 0}, SizeCase{"256", {125, 125, 6}, 512}}) {
        // A fresh image, because the map file is written first and only then is the image given
        // the directory and device type 2, whose map Vesk3.set is.
        THalvo image;
        image.SetMessageMemo(&log);
        dir.Write("Vesk3.set", "[GLOBAL]\nZNS_SIZE=" + c.size + "\n");
        image.SetDataDirectory(dir.Path());
        image.SetDeviceType(2);
        device.Requests.clear();
        device.PutWords(kParset1Field, Pattern(512, 3));
        image.ReadParset(1);
        EXPECT_EQ(device.Counts(kFnReadHolding), c.frames) << c.size;
        EXPECT_EQ(image.GetParset1Length(), c.length) << c.size;
        const Bytes sent = Pattern(512, 3);
        // Only the first `length` bytes are compared, so the -5 row compares two empty ranges.
        EXPECT_EQ(Area(image.Parset1Data(), c.length), Bytes(sent.begin(), sent.begin() + c.length));
        EXPECT_FALSE(image.ErrorFlag());
    }
}

// One bound row: the fault, the size of the destination buffer and the bytes ReadRegisters should
// report as stored.
struct BoundCase {
    TFault fault;
    std::size_t destination;
    std::size_t stored;
};

// Ten registers ask for 20 bytes. If the answer's byte count is too big, only those 20 bytes reach
// the 28-byte buffer. A 6-byte buffer takes only 6 bytes of a clean answer. In the
// ByteCountBeyondData row 10 bytes are stored. None of these rows sets the error flag.
TEST_F(TransferTest, AnAnswerNeverWritesPastItsDestination) {
    for (const BoundCase& c : {BoundCase{TFault::ByteCountTooBig, 28, 20}, BoundCase{TFault::None, 6, 6},
                               BoundCase{TFault::ByteCountBeyondData, 28, 10}}) {
        // The request list is not cleared between rows, so the fault is keyed to the next request
        // number.
        device.Faults = {{static_cast<int>(device.Requests.size()) + 1, c.fault}};
        Bytes destination(c.destination, 0xEE);
        EXPECT_EQ(halvo.ReadRegisters(101, destination, 10), c.stored);
        // Every byte past the stored count keeps its 0xEE fill.
        for (std::size_t i = c.stored; i < destination.size(); ++i) EXPECT_EQ(destination[i], 0xEE) << i;
        EXPECT_FALSE(halvo.ErrorFlag());
    }
}

// One events row: the request that gets the fault, the fault, the bytes expected to be kept, the
// failure and the last log line.
struct EventsEndCase {
    int faultAt;
    TFault fault;
    std::size_t stored;
    Failure failure;
    std::string lastLine;
};

// Each page is 125 registers, or 250 bytes. An exception on the third page is the device's normal
// end, the same as no scripted fault, and keeps both pages without failure. A time-out or another
// device's exception keeps the 500 bytes yet fails. An exception on the first page keeps nothing
// and fails.
TEST_F(TransferTest, TheEventsReadingKeepsWhatArrivedAndEndsNormallyOnlyOnAnException) {
    device.Events = Pattern(500, 4);  // two full pages, then the device answers exception 2
    const std::vector<EventsEndCase> cases{
        {3, TFault::None, 500, Failure::None, "Event register reading: 500 bytes"},
        {3, TFault::Exception, 500, Failure::None, "Event register reading: 500 bytes"},
        {3, TFault::TimeOut, 500, Failure::TimeOut, "TimeOut, cancel reading"},
        {3, TFault::OtherAddressException, 500, Failure::OtherAddress,
         "Answer of different address device, cancel reading"},
        {1, TFault::Exception, 0, Failure::Exception, "Exception answer, cancel reading"},
    };
    for (const EventsEndCase& c : cases) {
        THalvo image;
        log = {};
        image.SetMessageMemo(&log);
        image.SetDataDirectory(HALVO_BIN_DIR);
        image.SetDeviceType(2);
        image.TraceMessages = false;
        bool reading = false;
        // IsReading is captured inside the completion event. It must already be false there, so
        // the reading flag is cleared before OnEvRegCompleted is raised.
        image.OnEvRegCompleted = [&] { reading = image.IsReading(); };
        device.Requests.clear();
        device.Faults = {{c.faultAt, c.fault}};
        image.ReadEvents();
        const std::string row = std::to_string(c.faultAt) + "/" + std::to_string(static_cast<int>(c.fault));
        // The reading stops at the faulting request: faultAt read requests, each for 125
        // registers.
        EXPECT_EQ(device.Counts(kFnReadHolding), std::vector<int>(static_cast<std::size_t>(c.faultAt), 125))
            << row;
        EXPECT_EQ(image.GetEventsLength(), c.stored) << row;
        EXPECT_EQ(Area(image.EventsBuffer(), c.stored),
                  Bytes(device.Events.begin(), device.Events.begin() + c.stored));
        EXPECT_EQ(image.LastFailure(), c.failure) << row;
        EXPECT_EQ(image.ErrorFlag(), c.failure != Failure::None) << row;
        // The document counts as modified, and is dated today, only when some event bytes were
        // kept; otherwise its date stays 0.0.
        EXPECT_EQ(image.Modified(), c.stored > 0) << row;
        EXPECT_EQ(image.GetEventsReadDate(), c.stored > 0 ? Today() : 0.0) << row;
        EXPECT_EQ(log.Lines.back(), c.lastLine) << row;
        EXPECT_FALSE(reading);
        EXPECT_FALSE(image.IsReading());
    }
}

// With tracing on there is one progress line before the first page, with an empty count, and then
// one after each page with the running total: 250, then 500.
TEST_F(TransferTest, EventProgressLinesWithTracing) {
    device.Events = Pattern(500, 4);
    halvo.TraceMessages = true;
    halvo.ReadEvents();
    Lines progress;
    for (const std::string& l : log.Lines)
        if (l.starts_with("Event register")) progress.push_back(l);
    EXPECT_THAT(progress, ElementsAre("Event register reading: ", "Event register reading: 250 bytes",
                                      "Event register reading: 500 bytes"));
}

// Two event codes that the test buffers are built from: a signal code whose events are 3 bytes
// long, and a code whose table length is 0.
struct Codes {
    uint8_t signal = 0, undefined = 0;
};

// The scan covers all 256 codes and keeps the first match of each kind. The test fails if either
// kind is missing or if the jump code is not a 2-byte jump event, since the buffers below assume
// all three.
Codes TableCodes(const TEventTable& table) {
    Codes c;
    bool signal = false, undefined = false;
    for (int i = 0; i < 256; ++i) {
        if (!signal && table[i].Kind == kEvKindSignal && table[i].Length == 3) {
            c.signal = static_cast<uint8_t>(i);
            signal = true;
        }
        if (!undefined && table[i].Length == 0) {
            c.undefined = static_cast<uint8_t>(i);
            undefined = true;
        }
    }
    EXPECT_TRUE(signal && undefined);
    EXPECT_EQ(table[kEvCodeJump].Kind, kEvKindJump);
    EXPECT_EQ(table[kEvCodeJump].Length, 2);
    return c;
}

struct CompleteCase {
    Bytes buffer;
    bool complete;
};

// As the rows show, EventsComplete walks the events using the table's lengths. A zero-length code
// ends the buffer, and so does a jump with argument 127 that has at least one more byte after it.
// A jump with argument 3 skips three bytes. A buffer that ends on a whole event, stops in the
// middle of one, or jumps past its own end (J, 200) is not complete.
TEST(EventsCompleteTest, TheBufferHoldsItsEndOnlyBeforeItsLastBytes) {
    const TEventTable& table = EventDescriptions(2);
    const auto [S, U] = TableCodes(table);
    constexpr uint8_t J = kEvCodeJump;
    const std::vector<CompleteCase> cases{
        {{}, false},
        {{S, 0, 1}, false},
        {{S, 0, 1, S}, false},
        {{S, 0, 1, J, 127}, false},
        {{S, 0, 1, J, 127, 0}, true},
        {{U}, true},
        {{S, 0, 1, U, 5}, true},
        {{J, 3, 9, 9, 9, S, 0, 1, J, 127, 0}, true},
        {{J, 200, 0, 0, 0}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(THalvo::EventsComplete(cases[i].buffer, table), cases[i].complete) << "case " << i;
}

// The map gives four registers, so four pages. The first page starts with a signal event and has a
// jump 127 at index 3, followed by more bytes, so that page alone already passes EventsComplete.
// With ShowAllEvents 0 all four pages are read (1000 bytes); with 1 the reading stops after the
// first.
TEST_F(TransferTest, ShowAllEventsStopsAtTheBuffersEndOtherwiseTheReadingGoesOn) {
    UseMap("EV_BUF_FIRST_REG=4001\nEV_BUF_LAST_REG=4004\n");
    const auto [S, U] = TableCodes(halvo.EventTable());
    device.Events = Pattern(1000, 6);  // four full pages, one for each register of the map
    device.Events[0] = S;
    device.Events[3] = kEvCodeJump;
    device.Events[4] = 127;
    // ShowAllEvents is set through GetReadOptions and SetReadOptions so that the other options
    // stay as the fixture set them.
    for (const auto& [showAll, pages] : {std::pair{0, 4}, std::pair{1, 1}}) {
        device.Requests.clear();
        TReadOptions o = halvo.GetReadOptions();
        o.ShowAllEvents = static_cast<uint8_t>(showAll);
        halvo.SetReadOptions(o);
        halvo.ReadEvents();
        EXPECT_EQ(device.Counts(kFnReadHolding).size(), static_cast<std::size_t>(pages)) << showAll;
        EXPECT_EQ(halvo.GetEventsLength(), 250 * pages);
        EXPECT_FALSE(halvo.ErrorFlag());
    }
}

// A 100-register map could give 25,000 bytes. 10240 / 250 = 40.96, so page 41 is the first to
// reach kEventsReadLimit; the reading stops there, and only the limit's 10240 bytes are kept.
TEST_F(TransferTest, ALongRegisterMapStopsPastTheReadingLimitWithoutOverflow) {
    UseMap("EV_BUF_FIRST_REG=1\nEV_BUF_LAST_REG=100\n");
    // The scripted device's event fields are moved to 0 to 99 to match the map's registers 1 to
    // 100.
    device.EventsFirstField = 0;
    device.EventsLastField = 99;
    device.Events = Pattern(25000, 7);
    halvo.ReadEvents();
    EXPECT_EQ(device.Counts(kFnReadHolding).size(), 41u);  // 41 pages, 10,250 bytes
    EXPECT_EQ(halvo.GetEventsLength(), THalvo::kEventsReadLimit);
    EXPECT_EQ(Area(halvo.EventsBuffer(), THalvo::kEventsReadLimit),
              Bytes(device.Events.begin(), device.Events.begin() + THalvo::kEventsReadLimit));
    // The log names what the image keeps, not what arrived.
    EXPECT_EQ(log.Lines.back(), "Event register reading: 10240 bytes");
}

// One write row: the ZNS_SEND_STEP text, the set's size in registers and the expected register
// count of each write frame.
struct WriteCase {
    std::string step;
    std::size_t registers;
    std::vector<int> frames;
};

// A step of 0 or below means frames of 125 registers, and a step above 125 is cut to 125. With
// step 50, 119 registers go as 50, 50 and 19. Sets of 200 and 256 registers go as 125 + 75 and 125
// + 125 + 6.
TEST_F(TransferTest, AParsetGoesOutInFramesOfTheSendStep) {
    const std::vector<WriteCase> cases{
        {"0", 119, {119}},   {"50", 119, {50, 50, 19}}, {"-3", 119, {119}},        {"125", 125, {125}},
        {"200", 125, {125}}, {"0", 200, {125, 75}},     {"0", 256, {125, 125, 6}},
    };
    for (const WriteCase& c : cases) {
        THalvo image;
        log = {};
        image.SetMessageMemo(&log);
        image.TraceMessages = false;
        dir.Write("Vesk3.set", "[GLOBAL]\nZNS_SEND_STEP=" + c.step + "\n");
        image.SetDataDirectory(dir.Path());
        image.SetDeviceType(2);
        const Bytes data = Pattern(2 * c.registers, 8);
        std::copy(data.begin(), data.end(), image.Parset1Data());
        image.SetParset1Length(static_cast<uint16_t>(data.size()));
        device.Requests.clear();
        // All registers are zeroed, so the register just after the set staying 0 shows that
        // nothing was written past it.
        device.Registers.assign(0x10000, 0);
        image.WriteParset(1, 1);
        const std::string row = c.step + "/" + std::to_string(c.registers);
        EXPECT_EQ(device.Counts(kFnWriteMultiple), c.frames) << row;
        int field = kParset1Field;
        // The frames must cover the set without gaps: each starts at the register where the
        // previous one ended, beginning at kParset1Field.
        for (const Bytes& r : device.Requests) {
            const int n = r[4] << 8 | r[5];
            // A write request is address, function, start (2), count (2), byte count, data and CRC
            // (2): 9 + 2n bytes.
            EXPECT_EQ(r.size(), 2u * static_cast<std::size_t>(n) + 9) << row;
            EXPECT_EQ(r[2] << 8 | r[3], field) << row;
            EXPECT_TRUE(CheckCRC16(r.data(), r.size())) << row;
            field += n;
        }
        EXPECT_EQ(device.Words(kParset1Field, static_cast<int>(c.registers)), data) << row;
        EXPECT_EQ(device.Registers[kParset1Field + c.registers], 0) << row;
        // One progress dot is typed per frame. With tracing off, the result line is the only log
        // line.
        EXPECT_EQ(log.Typed, std::string(c.frames.size(), '.')) << row;
        EXPECT_THAT(log.Lines, ElementsAre("Save of parset1: OK")) << row;
    }
}

// Writing document set 1 to device set 2 puts its 119 registers at kParset2Field, and the title
// and result name both sets ("do 2").
TEST_F(TransferTest, ADocumentSetGoesToTheOtherDeviceSet) {
    SetParset1(Pattern(238, 3));
    halvo.TraceMessages = true;
    halvo.WriteParset(1, 2);
    EXPECT_EQ(device.Words(kParset2Field, 119), Pattern(238, 3));
    EXPECT_EQ(log.Lines.front(), "Save of parset1 do 2");
    EXPECT_EQ(log.Lines.back(), "Save of parset1 do 2: OK");
}

// Set 2 of the fixture's document is empty, so the write is aborted before any request and logs
// that it was.
TEST_F(TransferTest, AnEmptySetIsNotSent) {
    halvo.WriteParset(2, 2);
    EXPECT_TRUE(device.Requests.empty());
    EXPECT_THAT(log.Lines, ElementsAre("Save of parset2: Parset 2 is empty - command aborted"));
}

// One refused-write row: whether tracing is on, the last log lines expected, and which frame
// fails.
struct RejectCase {
    int frame;  // the frame that fails, from 1
    TFault fault;
    bool trace;
    Lines tail;
    bool stored;  // the device holds the failing frame's registers
};

// 119 registers go as 50 + 50 + 19. The result line blames the settings only where the
// device refused a frame; any other stop is the line's. After it the log says what the
// device's set holds: the frames it confirmed hold the new values, and the frame in
// flight may, unless the device refused it or nothing of it left.
TEST_F(TransferTest, AWriteThatStopsSaysWhatTheDevicesSetHoldsAfterItsResult) {
    // A send step of 50 splits the 119-register set into 50 + 50 + 19.
    UseMap("ZNS_SEND_STEP=50\n");
    const std::string rejected = "Save of parset1 do 2: Settings rejected by device";
    const std::string notFinished = "Save of parset1 do 2: write not finished";
    const std::string timeOut = "TimeOut, cancel reading";
    const std::string crc = "CRC error, cancel reading";
    const std::string address = "Answer of different address device, cancel reading";
    const std::string hungUp = "Port scripted: hung up, cancel reading";
    const std::string gone = "Port scripted: Input/output error, cancel reading";
    const std::string unchanged = "Device parset 2 unchanged";
    const std::string again = ", the parset must be written again";
    // These build the final summary line: k registers hold the new values, the next l may, or only
    // the first l may.
    auto held = [&](int k) {
        return "Device parset 2: " + std::to_string(k) + " of 119 registers hold the new values" + again;
    };
    auto heldAndMay = [&](int k, int l) {
        return "Device parset 2: " + std::to_string(k) +
               " of 119 registers hold the new values and the next " + std::to_string(l) + " may" + again;
    };
    auto firstMay = [&](int l) {
        return "Device parset 2: the first " + std::to_string(l) +
               " of 119 registers may hold the new values" + again;
    };
    // A device exception gives "Settings rejected by device" and counts the failing frame as not
    // stored. An unplugged adapter also leaves it unstored. Every other stop counts the frame in
    // flight as possibly stored, and an exception raised by the link produces no reason line of
    // its own.
    const std::vector<RejectCase> cases{
        {1, TFault::TimeOut, false, {timeOut, notFinished, firstMay(50)}, true},
        {1, TFault::Exception, false, {rejected, unchanged}, false},
        {1, TFault::WrongFunction, false, {notFinished, firstMay(50)}, true},
        {1, TFault::BadCrc, false, {crc, notFinished, firstMay(50)}, true},
        // The link raises: the result line and what the device holds are still said.
        {1, TFault::Throw, false, {notFinished, firstMay(50)}, true},
        // The adapter pulled after the device took the frame: its answer is lost.
        {1, TFault::HangUp, false, {hungUp, notFinished, firstMay(50)}, true},
        {1, TFault::Unplugged, false, {gone, notFinished, unchanged}, false},
        {2, TFault::TimeOut, false, {timeOut, notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::TimeOut, true, {timeOut, notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::Exception, false, {rejected, held(50)}, false},
        {2, TFault::Exception, true, {rejected, held(50)}, false},
        {2, TFault::WrongFunction, false, {notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::BadCrc, false, {crc, notFinished, heldAndMay(50, 50)}, true},
        // Another device's refusal is no refusal of this one's.
        {2, TFault::OtherAddressException, false, {address, notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::Throw, false, {notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::Throw, true, {notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::HangUp, false, {hungUp, notFinished, heldAndMay(50, 50)}, true},
        {2, TFault::Unplugged, false, {gone, notFinished, held(50)}, false},
        {3, TFault::TimeOut, false, {timeOut, notFinished, heldAndMay(100, 19)}, true},
        {3, TFault::Exception, false, {rejected, held(100)}, false},
        {3, TFault::WrongFunction, false, {notFinished, heldAndMay(100, 19)}, true},
        {3, TFault::BadCrc, false, {crc, notFinished, heldAndMay(100, 19)}, true},
        {3, TFault::Throw, false, {notFinished, heldAndMay(100, 19)}, true},
        {3, TFault::HangUp, false, {hungUp, notFinished, heldAndMay(100, 19)}, true},
        {3, TFault::Unplugged, false, {gone, notFinished, held(100)}, false},
    };
    const Bytes data = Pattern(238, 4);
    for (const RejectCase& c : cases) {
        log = {};
        device.Requests.clear();
        // Registers are zeroed for each row, so registers that were never written read as 0 in the
        // checks below.
        device.Registers.assign(0x10000, 0);
        device.Faults = {{c.frame, c.fault}};
        halvo.TraceMessages = c.trace;
        SetParset1(data);
        // The Throw fault makes the link raise platform::Exception, and it must come out of
        // WriteParset.
        if (c.fault == TFault::Throw) {
            EXPECT_THROW(halvo.WriteParset(1, 2), platform::Exception);
        } else {
            halvo.WriteParset(1, 2);
        }
        const std::string row = std::to_string(c.frame) + ":" + std::to_string(static_cast<int>(c.fault)) +
                                (c.trace ? " traced" : "");
        // The write stops at the failing frame: no later frame is sent.
        EXPECT_EQ(device.Requests.size(), static_cast<std::size_t>(c.frame)) << row;
        ASSERT_GE(log.Lines.size(), c.tail.size()) << row;
        EXPECT_EQ(Lines(log.Lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()), log.Lines.end()),
                  c.tail)
            << row;
        // Without tracing the title goes, never the failure's own line. A frame whose
        // transaction raised gets no progress dot.
        EXPECT_EQ(log.Lines.front() == "Save of parset1 do 2", c.trace) << row;
        const int dots = c.frame - (c.fault == TFault::Throw ? 1 : 0);
        EXPECT_EQ(log.Typed, std::string(static_cast<std::size_t>(dots), '.')) << row;
        if (!c.trace) {
            EXPECT_EQ(log.Lines.size(), c.tail.size()) << row;
        }
        // The frames confirmed hold the new values, the failing one as the device took
        // it, those never sent the old ones.
        const Bytes now = device.Words(kParset2Field, 119);
        auto part = [](const Bytes& b, std::size_t from, std::size_t to) {
            return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                         b.begin() + static_cast<std::ptrdiff_t>(to));
        };
        // Each confirmed frame is 50 registers, or 100 bytes. The failing frame ends at min(238,
        // 100 × frame): for frame 3 that is 238, so its bytes are 200 to 238.
        const auto confirmed = static_cast<std::size_t>(100 * (c.frame - 1));
        const auto unsent = std::min<std::size_t>(238, 100 * static_cast<std::size_t>(c.frame));
        EXPECT_EQ(part(now, 0, confirmed), part(data, 0, confirmed)) << row;
        // The failing frame's bytes hold the new data only if the device stored them; otherwise
        // they keep the zeros set above.
        EXPECT_EQ(part(now, confirmed, unsent),
                  c.stored ? part(data, confirmed, unsent) : Bytes(unsent - confirmed, 0))
            << row;
        EXPECT_EQ(part(now, unsent, 238), Bytes(238 - unsent, 0)) << row;
    }
}

// ZNS_SIZE=200 with step 50 gives four frames. A cancel at wait 2, after the first frame's answer,
// stops the set reading after one request and leaves it undated.
TEST_F(TransferTest, ACancelStopsAReadingBetweenFramesButNeverAWrite) {
    UseMap("ZNS_SIZE=200\nZNS_SEND_STEP=50\n");
    SetParset1(Pattern(400, 2));
    waiter.OnWait = [&](int number, uint32_t) {
        if (number == 2) halvo.CancelReading();  // 1: the first frame's answer, 2: after it
    };
    halvo.ReadParset(1);
    EXPECT_EQ(device.Requests.size(), 1u);
    EXPECT_TRUE(halvo.CancelFlag());
    EXPECT_EQ(halvo.GetParset1ReadDate(), 0.0);

    // Cut after its first frame, the device's set would be half new, half old.
    waiter.Waits.clear();
    device.Requests.clear();
    log = {};
    halvo.WriteParset(1, 1);
    EXPECT_EQ(device.Counts(kFnWriteMultiple), (std::vector<int>{50, 50, 50, 50}));
    EXPECT_EQ(device.Words(kParset1Field, 200), Pattern(400, 2));
    EXPECT_THAT(log.Lines, ElementsAre("Save of parset1: OK"));
}

// A device with a known type-3 identification, both sets filled with different patterns, and 500
// event bytes (two pages).
class ReadingTest : public TransferTest {
protected:
    ReadingTest() {
        device.Identification = "V3DEVICE-1234567";
        device.PutWords(kParset1Field, Pattern(238, 1));
        device.PutWords(kParset2Field, Pattern(238, 2));
        device.Events = Pattern(500, 3);
    }
};

// The reading asks for identification (8 registers), parset 1 and parset 2 (119 each), then event
// pages of 125 until the device answers the third with its end exception.
TEST_F(ReadingTest, ReadsEverythingInOrderAndRaisesTheEvents) {
    halvo.ReadFromHALVO();
    EXPECT_EQ(device.Counts(kFnReadHolding), (std::vector<int>{8, 119, 119, 125, 125, 125}));
    EXPECT_EQ(Area(halvo.Parset1Data(), 238), Pattern(238, 1));
    EXPECT_EQ(Area(halvo.Parset2Data(), 238), Pattern(238, 2));
    EXPECT_EQ(Area(halvo.EventsBuffer(), 500), Pattern(500, 3));
    EXPECT_EQ(halvo.GetUnitVersion(), "V3DEVICE_-1234567");
    EXPECT_THAT(log.Lines, ElementsAre("Identification of device:VESK-3", "Read parset 1 :OK",
                                       "Read parset 2 :OK", "Event register reading: 500 bytes"));
    EXPECT_THAT(events, ElementsAre("Begin", "Zestaw1", "Zestaw2", "EvReg", "All"));
    // IsReading is captured at each event. It is still true for Begin and both set events, and
    // already false for EvReg and All.
    EXPECT_THAT(readingAt, ElementsAre(true, true, true, false, false));
    EXPECT_FALSE(halvo.ErrorFlag());
    EXPECT_EQ(waiter.Waits.size(), 12u);
    // After the reading, the process-wide transfer guard is free again.
    EXPECT_FALSE(TTransferGuard::Busy());
}

// With ReadParset1 and ReadEvents off, only the identification and parset 2 are requested, and the
// events for the skipped parts are not raised.
TEST_F(ReadingTest, TheOptionsChooseWhatIsRead) {
    SetOptions([](TReadOptions& o) {
        o.ReadParset1 = 0;
        o.ReadEvents = 0;
    });
    halvo.ReadFromHALVO();
    EXPECT_EQ(device.Counts(kFnReadHolding), (std::vector<int>{8, 119}));
    EXPECT_THAT(events, ElementsAre("Begin", "Zestaw2", "All"));
}

// A time-out on the second request (parset 1) ends the whole reading, but Begin and All are still
// raised around it.
TEST_F(ReadingTest, TheFirstFailureEndsTheReading) {
    device.Faults = {{2, TFault::TimeOut}};
    halvo.ReadFromHALVO();
    EXPECT_EQ(device.Requests.size(), 2u);
    EXPECT_EQ(log.Lines.back(), "TimeOut, cancel reading");
    EXPECT_THAT(events, ElementsAre("Begin", "All"));
}

// One cancel row: the requests sent, the parset 1 length and the events length expected after
// cancelling at that wait.
struct CancelCase {
    int wait;  // 1 identification; 2-3 parset 1; 4-5 parset 2; 6-8, 9-11 the event pages
    std::size_t requests;
    uint16_t parset1;
    uint16_t eventsLength;
};

// A cancel at wait 2 or 3 stops after parset 1's request and stores nothing. At wait 5, parset 1
// is kept but parset 2 is not. During the event pages the bytes kept so far stay: 250 after the
// first page, 500 once the second page's answer has arrived by wait 10.
TEST_F(ReadingTest, CancelAtAnyWaitStopsTheReadingAndIsLogged) {
    const std::vector<CancelCase> cases{
        {2, 2, 0, 0},     {3, 2, 0, 0},     {5, 3, 238, 0},    {7, 4, 238, 250},
        {8, 4, 238, 250}, {9, 5, 238, 250}, {10, 5, 238, 500}, {11, 5, 238, 500},
    };
    for (const CancelCase& c : cases) {
        THalvo image;
        log = {};
        image.SetMessageMemo(&log);
        image.SetDataDirectory(HALVO_BIN_DIR);
        image.TraceMessages = false;
        device.Requests.clear();
        waiter.Waits.clear();
        // The hook captures `c` and `image` by reference, so it is cleared right after the
        // reading, before the next row's image replaces them.
        waiter.OnWait = [&](int number, uint32_t) {
            if (number == c.wait) image.CancelReading();
        };
        image.ReadFromHALVO();
        waiter.OnWait = nullptr;
        EXPECT_EQ(device.Requests.size(), c.requests) << c.wait;
        EXPECT_EQ(image.GetParset1Length(), c.parset1) << c.wait;
        EXPECT_EQ(image.GetParset1ReadDate() != 0.0, c.parset1 != 0) << c.wait;
        EXPECT_EQ(image.GetEventsLength(), c.eventsLength) << c.wait;
        // In these rows Modified and the parset 1 date follow parset 1 alone.
        EXPECT_EQ(image.Modified(), c.parset1 != 0) << c.wait;
        EXPECT_EQ(log.Lines.back(), "Reading canceled") << c.wait;
        // When event bytes were kept, their line comes just before "Reading canceled".
        if (c.eventsLength > 0) {
            EXPECT_EQ(log.Lines[log.Lines.size() - 2],
                      "Event register reading: " + std::to_string(c.eventsLength) + " bytes")
                << c.wait;
        }
        EXPECT_FALSE(image.IsReading());
    }
}

// A cancel set before ReadParset sends nothing and gives a single line naming the set.
TEST_F(ReadingTest, ACancelledReadingOfASetSaysSo) {
    halvo.CancelReading();
    halvo.ReadParset(1);
    EXPECT_TRUE(device.Requests.empty());
    EXPECT_THAT(log.Lines, ElementsAre("Reading of parset 1: Reading canceled"));
}

// What a reading left: its log (an exception that escapes it ends the log as the
// document window shows it), the requests sent and the events raised.
Lines ReadAll(THalvo& image, test::TLinesLog& imageLog) {
    // If nothing was thrown, the log is returned as the reading left it.
    try {
        image.ReadFromHALVO();
    } catch (const std::exception& e) {
        imageLog.Lines.push_back(std::string("Exception in ReadFromHALVO: ") + e.what());
    }
    return imageLog.Lines;
}

struct StopCase {
    int faultAt;  // 1 identification, 2 parset 1, 3 parset 2, 4 the first event page
    TFault fault;
    std::string why;
    Failure failure;
};

// Each stop runs with tracing both off and on. The reason line must be last and occur only once,
// and the request list must end at the failing request. Sets read before the failure stay stored
// and dated, and no event bytes are kept.
TEST_F(ReadingTest, EveryReadingThatStopsSaysWhyInItsLastLine) {
    const std::string function = "Wrong function code, cancel reading";
    const std::string length = "Wrong answer length, cancel reading";
    const std::string exception = "Exception answer, cancel reading";
    const std::vector<StopCase> cases{
        {1, TFault::WrongFunction, function, Failure::UnexpectedFunction},
        {1, TFault::Exception, exception, Failure::Exception},
        {1, TFault::TimeOut, "TimeOut, cancel reading", Failure::TimeOut},
        {2, TFault::ByteCountShort, length, Failure::Incomplete},
        {2, TFault::WrongFunction, function, Failure::UnexpectedFunction},
        {2, TFault::Exception, exception, Failure::Exception},
        {3, TFault::ByteCountShort, length, Failure::Incomplete},
        {4, TFault::WrongFunction, function, Failure::UnexpectedFunction},
        {4, TFault::Exception, exception, Failure::Exception},
    };
    for (const bool trace : {false, true}) {
        for (const StopCase& c : cases) {
            const std::string row = std::to_string(c.faultAt) + "/" +
                                    std::to_string(static_cast<int>(c.fault)) + "/" + std::to_string(trace);
            THalvo image;
            test::TLinesLog imageLog;
            image.SetMessageMemo(&imageLog);
            image.SetDataDirectory(HALVO_BIN_DIR);
            image.TraceMessages = trace;
            device.Requests.clear();
            device.Faults = {{c.faultAt, c.fault}};
            const Lines lines = ReadAll(image, imageLog);
            ASSERT_FALSE(lines.empty()) << row;
            EXPECT_EQ(lines.back(), c.why) << row;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), c.why), 1) << row;
            EXPECT_EQ(device.Requests.size(), static_cast<std::size_t>(c.faultAt)) << row;
            EXPECT_TRUE(image.ErrorFlag()) << row;
            EXPECT_EQ(image.LastFailure(), c.failure) << row;
            // The set that stopped the reading is neither stored nor dated.
            EXPECT_EQ(image.GetParset1Length(), c.faultAt > 2 ? 238 : 0) << row;
            EXPECT_EQ(image.GetParset1ReadDate() != 0.0, c.faultAt > 2) << row;
            EXPECT_EQ(image.GetParset2Length(), c.faultAt > 3 ? 238 : 0) << row;
            EXPECT_EQ(image.GetParset2ReadDate() != 0.0, c.faultAt > 3) << row;
            EXPECT_EQ(image.GetEventsLength(), 0) << row;
        }
    }
}

// One unknown-device row: a name, and a function that rewrites the scripted answer to a request.
struct UnknownCase {
    std::string name;
    std::function<Bytes(const Bytes& request, Bytes answer)> mutate;
};

// An identification the program does not know (empty, byte count 0, a second character
// other than '2' or '3') in a document without definitions: nothing more is read.
TEST_F(ReadingTest, AnUnknownDeviceWithoutDefinitionsStopsAfterItsIdentification) {
    // Only answers to the identification register are replaced. The replacement is address,
    // function 3, byte count 16, and the text zero-padded to 16 bytes, with a CRC added by
    // WithCrc.
    const auto identification = [](std::string text) {
        return [text](const Bytes& q, Bytes answer) {
            if ((q[2] << 8 | q[3]) != test::TScriptedDevice::kIdentField) return answer;
            Bytes b{q[0], 3, 16};
            b.resize(19, 0);
            std::copy(text.begin(), text.end(), b.begin() + 3);
            return test::TScriptedDevice::WithCrc(b);
        };
    };
    const std::vector<UnknownCase> cases{
        {"empty", identification("")},
        {"X9", identification("X9ABCDEF")},
        {"count 0",
         [](const Bytes& q, Bytes) {
             // This row answers every request with byte count 0; only the identification request
             // is sent.
             return test::TScriptedDevice::WithCrc({q[0], 3, 0});
         }},
    };
    for (const UnknownCase& c : cases) {
        THalvo image;
        test::TLinesLog imageLog;
        image.SetMessageMemo(&imageLog);
        image.SetDataDirectory(HALVO_BIN_DIR);
        image.TraceMessages = false;
        std::vector<std::string> raised;
        image.OnBeginRead = [&] { raised.push_back("Begin"); };
        image.OnCompleteZestawNastaw1 = [&] { raised.push_back("Zestaw1"); };
        image.OnCompleteZestawNastaw2 = [&] { raised.push_back("Zestaw2"); };
        image.OnEvRegCompleted = [&] { raised.push_back("EvReg"); };
        image.OnCompleteAll = [&] { raised.push_back("All"); };
        device.Requests.clear();
        device.Mutate = c.mutate;
        // The reading logs "?" and the unknown-type line. It sends nothing further, raises only
        // Begin and All, dates no set and leaves the document unmodified.
        EXPECT_THAT(ReadAll(image, imageLog),
                    ElementsAre("Identification of device:?", "Unknown device type, cancel reading"))
            << c.name;
        EXPECT_EQ(device.Requests.size(), 1u) << c.name;
        EXPECT_THAT(raised, ElementsAre("Begin", "All")) << c.name;
        EXPECT_TRUE(image.ErrorFlag()) << c.name;
        EXPECT_EQ(image.LastFailure(), Failure::UnknownDevice) << c.name;
        EXPECT_EQ(image.GetParset1ReadDate(), 0.0) << c.name;
        EXPECT_EQ(image.GetParset2ReadDate(), 0.0) << c.name;
        EXPECT_FALSE(image.Modified()) << c.name;
    }
    device.Mutate = nullptr;
}

// The same unknown identification in the fixture's document, which has its definitions, reads both
// sets and the events without error.
TEST_F(ReadingTest, AnUnknownDeviceIsReadWithTheDefinitionsTheDocumentHas) {
    device.Identification = "X9ABCDEF";
    halvo.ReadFromHALVO();
    EXPECT_THAT(log.Lines, ElementsAre("Identification of device:?", "Read parset 1 :OK", "Read parset 2 :OK",
                                       "Event register reading: 500 bytes"));
    EXPECT_FALSE(halvo.ErrorFlag());
}

// A link exception on the second request propagates out of ReadFromHALVO. The reading flag is
// still cleared, All is still raised and the guard is released.
TEST_F(ReadingTest, AnExceptionOfTheLinkPassesAndTheReadingEnds) {
    device.Faults = {{2, TFault::Throw}};
    EXPECT_THROW(halvo.ReadFromHALVO(), platform::Exception);
    EXPECT_FALSE(halvo.IsReading());
    EXPECT_THAT(events, ElementsAre("Begin", "All"));
    EXPECT_FALSE(TTransferGuard::Busy());
}

// The other document has a 20-byte set 1 and event handlers, so any operation it is allowed to run
// would show up as log lines, requests or events.
TEST_F(ReadingTest, OneTransferAtATimeInTheWholeProcess) {
    THalvo other;
    other.SetDataDirectory(HALVO_BIN_DIR);
    other.SetDeviceType(2);
    test::TLinesLog otherLog;
    other.SetMessageMemo(&otherLog);
    std::copy_n(Pattern(20, 1).begin(), 20, other.Parset1Data());
    other.SetParset1Length(20);
    bool otherEvents = false;
    other.OnBeginRead = [&] { otherEvents = true; };
    other.OnCompleteAll = [&] { otherEvents = true; };
    bool busy = false;
    THalvo* holder = nullptr;
    // During the first wait of this reading the guard is held by this document, and every
    // operation of the other returns without any trace.
    waiter.OnWait = [&](int number, uint32_t) {
        if (number != 1) return;
        busy = TTransferGuard::Busy();
        holder = TTransferGuard::Holder();
        other.ReadFromHALVO();
        other.WriteParset(1, 1);
        other.ReadEvents();
    };
    halvo.ReadFromHALVO();
    EXPECT_TRUE(busy);
    EXPECT_EQ(holder, &halvo);
    // Six requests are this reading's alone: identification, two sets and three event pages.
    EXPECT_EQ(device.Requests.size(), 6u);  // this document's reading alone
    EXPECT_TRUE(otherLog.Lines.empty());
    EXPECT_FALSE(otherEvents);
    EXPECT_FALSE(TTransferGuard::Busy());
    EXPECT_EQ(TTransferGuard::Holder(), nullptr);

    // With the hook removed and the guard free, the same write from the other document succeeds.
    waiter.OnWait = nullptr;
    other.WriteParset(1, 1);
    EXPECT_EQ(otherLog.Lines.back(), "Save of parset1: OK");
}

// Every public transfer operation, as a second click would call it from the event
// loop that runs during a wait.
void CallEveryOperation(THalvo& image) {
    // A minimal read request and a 16-byte buffer. During a transfer, ReadRegisters must store 0
    // bytes and WriteRegisters must return false.
    const Bytes request{0, kFnReadHolding, 0, 0, 0, 1, 0, 0};
    std::array<uint8_t, 16> words{};
    image.Transact(request);
    image.Identify();
    EXPECT_EQ(image.ReadRegisters(1, words, 8), 0u);
    image.ReadParset(1);
    image.ReadParset(2);
    image.ReadEvents();
    EXPECT_FALSE(image.WriteRegisters(1, words, 0, 8));
    image.WriteParset(1, 1);
    image.ReadFromHALVO();
}

// Everything a run leaves behind, compared whole by the defaulted ==: requests sent, log lines,
// image bytes and the two flags.
struct TOutcome {
    std::vector<Bytes> requests;
    std::vector<std::string> lines;
    Bytes image;
    bool error = false;
    bool cancel = false;
    bool operator==(const TOutcome&) const = default;
};

// `other` is a second document that never transfers on its own. Run checks that its log and image
// are untouched, and that the guard is free, after every run.
class SecondCommandTest : public ReadingTest {
protected:
    // The whole reading (or a write of set 1) with Cancel pressed at wait `cancelAt`
    // (0: never) and, when intrude is set, every operation of this image and of
    // another called in wait `at`.
    TOutcome Run(bool write, int at, int cancelAt, bool intrude) {
        THalvo image;
        test::TLinesLog imageLog;
        image.SetMessageMemo(&imageLog);
        image.SetDataDirectory(HALVO_BIN_DIR);
        image.SetDeviceType(2);
        std::copy_n(Pattern(238, 4).begin(), 238, image.Parset1Data());
        image.SetParset1Length(238);
        test::TLinesLog otherLog;
        other.SetMessageMemo(&otherLog);
        // The other document's image is copied before the run so that any change made by a refused
        // call can be seen.
        const Bytes otherBefore(other.Image().begin(), other.Image().end());
        device.Requests.clear();
        waiter.Waits.clear();
        // The cancel is applied before the intrusion in the same wait, so a cancelled row checks
        // that the intruding calls neither clear nor repeat it.
        waiter.OnWait = [&](int number, uint32_t) {
            if (number == cancelAt) image.CancelReading();
            if (!intrude || number != at) return;
            CallEveryOperation(image);
            CallEveryOperation(other);
        };
        if (write) {
            image.WriteParset(1, 1);
        } else {
            image.ReadFromHALVO();
        }
        waiter.OnWait = nullptr;
        EXPECT_TRUE(otherLog.Lines.empty());
        EXPECT_EQ(Bytes(other.Image().begin(), other.Image().end()), otherBefore);
        EXPECT_FALSE(TTransferGuard::Busy());
        return {device.Requests, imageLog.Lines, Bytes(image.Image().begin(), image.Image().end()),
                image.ErrorFlag(), image.CancelFlag()};
    }
    THalvo other;
};

TEST_F(SecondCommandTest, EveryOperationDuringAWaitIsRefusedAndChangesNothing) {
    device.Events = Pattern(600, 3);
    for (const bool write : {false, true}) {
        // The first run, without intrusion or cancel, only counts the waits; the comma expression
        // discards its outcome.
        const std::size_t waits = (Run(write, 0, 0, false), waiter.Waits.size());
        ASSERT_GE(waits, 2u);
        // For every wait, with and without a cancel there, the intruded run must leave the same
        // outcome as the run without intrusion. A cancelled run must still show the cancel flag.
        for (int at = 1; at <= static_cast<int>(waits); ++at) {
            for (const int cancelAt : {0, at}) {
                const TOutcome alone = Run(write, at, cancelAt, false);
                const TOutcome intruded = Run(write, at, cancelAt, true);
                EXPECT_EQ(intruded, alone) << (write ? "write" : "reading") << ", wait " << at
                                           << (cancelAt ? ", cancelled there" : "");
                if (cancelAt) {
                    EXPECT_TRUE(intruded.cancel) << at;
                }
            }
        }
    }
}

}  // namespace
}  // namespace app
