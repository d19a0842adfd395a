// The device transfers of THalvo: Modbus transactions over the serial link or Modbus
// TCP, the reads and writes built on them, and the document's message log.
#include "app/device/Halvotransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "app/device/Halvobase.h"
#include "app/device/LinkSettings.h"
#include "app/device/TransferGuard.h"
#include "app/events/EventRecords.h"
#include "app/link/Mbusfun.h"
#include "app/link/Timeutil.h"
#include "platform/Cp1250.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"
#include "platform/UpdateScope.h"
#include "talvo.h"

namespace app {

namespace {

// The one-shot call may copy a PDU of up to 1,017 bytes.
constexpr std::size_t kTcpScratchSize = 1024;
// The room for the Modbus TCP error text; the buffer in SendTcp gets one byte more, so the text
// always ends in a zero byte.
constexpr int32_t kTcpReasonSize = 256;
// One page of the event register is read as one frame of this many registers.
constexpr int kEventsPageRegisters = kMaxFrameRegisters;
// Room for one more page behind the limit, which the reading may pass by one page.
constexpr std::size_t kEventsWorkSize = THalvo::kEventsReadLimit + 2 * kEventsPageRegisters;

// Now rounded down to a whole number; the parameter sets and the event register get this value as
// their read date.
platform::TDateTime Today() {
    return std::floor(platform::Now());
}

std::string Num(int64_t n) {
    return platform::IntToStr(n);
}

// The pause comes from the link settings, which are read again on each call, so a changed setting
// applies to the next frame.
void WaitSilence() {
    WaitMs(CurrentLinkSettings().TimeSilence);
}

}  // namespace

// Clears a pending cancel as well. DoReadParset does not call this, so a cancel given during an
// earlier step still stops it.
void THalvoTransfer::BeginOperation() {
    FError = false;
    FCancel = false;
    FFailure = TTransferFailure::None;
}

// Only the first cause is kept. For example, a TimeOut followed by a LinkFailed leaves LastFailure
// at TimeOut, while FError stays set.
void THalvoTransfer::Fail(TTransferFailure why) {
    FError = true;
    if (FFailure == TTransferFailure::None) FFailure = why;
}

// Only these three causes get a line here; the causes Transact reports have already written
// theirs.
void THalvoTransfer::Stop(TTransferFailure why) {
    switch (why) {
        case TTransferFailure::UnexpectedFunction:
            AddMessage("Wrong function code, cancel reading");
            break;
        case TTransferFailure::Incomplete:
            AddMessage("Wrong answer length, cancel reading");
            break;
        case TTransferFailure::UnknownDevice:
            AddMessage("Unknown device type, cancel reading");
            break;
        default:
            break;
    }
    Fail(why);
}

// Other failures have already written their line. A cancel with no error writes nothing.
void THalvoTransfer::ExplainException() {
    if (FError && FFailure == TTransferFailure::Exception) AddMessage("Exception answer, cancel reading");
}

// FCancel stays set, so Stopped() is still true after a cancel.
void THalvoTransfer::ClearFailure() {
    FError = false;
    FFailure = TTransferFailure::None;
}

// The head is the address, the function and the byte count, plus two CRC bytes on the serial road.
// A serial answer of 9 bytes whose count byte is 10 gives min(10, 9 - 5) = 4 data bytes from index
// 3. An answer shorter than the head gives none.
std::span<const uint8_t> THalvoTransfer::AnswerData() const {
    const std::size_t head = 3 + (FAnswerHasCrc ? 2 : 0);
    if (FAnswerLength < head) return {};
    return {FAnswer.data() + 3, std::min<std::size_t>(FAnswer[2], FAnswerLength - head)};
}

// The answer is emptied first, so no return below leaves the last exchange's answer in place. A
// request of the wrong size sets a cancel, not an error.
void THalvoTransfer::Transact(std::span<const uint8_t> request, uint8_t device, bool trace) {
    FAnswerLength = 0;
    FRequestSent = false;
    // Only the first frame since BeginTransfer sees true; the command's later frames get false.
    const bool firstFrame = std::exchange(FFirstFrame, false);
    // Too short for an address, a function and a CRC: nothing to send.
    if (request.size() < 4 || request.size() > kFrameSize) {
        FCancel = true;
        return;
    }
    const TLinkSettings link = CurrentLinkSettings();
    // The caller's last two bytes only make room for the CRC, which is computed over the bytes
    // before them, the new address included.
    std::copy(request.begin(), request.end(), FRequest.begin());
    FRequestLength = request.size();
    FRequest[0] = device;
    AddCRC16(FRequest.data(), FRequestLength - 2);
    if (trace) {
        AddMessage("Send:");
        HexDump({FRequest.data(), FRequestLength});
    }
    // Modbus TCP carries no CRC; talvo's answer is only the PDU with the address put back in
    // front.
    FAnswerHasCrc = !link.TALVOComm;
    const TRoadEnd end = link.TALVOComm ? SendTcp(link, device) : SendSerial(link, firstFrame);
    // A failed link has already logged its cause, so the answer check is skipped and no second
    // TimeOut line follows.
    if (end != TRoadEnd::LinkFailed) JudgeAnswer(device, trace, end);
}

// Without a serial link nothing is written or read and the answer stays empty; the road still
// returns Done, so the answer check judges the empty answer.
THalvoTransfer::TRoadEnd THalvoTransfer::SendSerial(const TLinkSettings& link, bool firstFrame) {
    ISerialLink* serial = link.SerialLink;
    if (serial) {
        // Only before a command's first frame: a port pulled between frames ends the
        // command as a failure instead.
        if (firstFrame) serial->CloseIfStale();
        // A port that hung up or never opened is opened again first, by its name.
        if (!serial->Reopen()) return FailSerialLink(*serial);
        serial->DiscardInput();
    }
    const std::size_t written = serial ? serial->WriteBuffer(FRequest.data(), FRequestLength) : 0;
    // A partial write counts as sent too: the device may have received the frame.
    FRequestSent = written > 0;
    if (serial && !serial->IsOpen()) return FailSerialLink(*serial);
    // A short write fails the transfer, but the answer is still read and checked.
    if (written < FRequestLength) Fail(TTransferFailure::WriteFailed);
    WaitMs(link.TimeSilence);
    if (!serial) return TRoadEnd::Done;
    // Capped in case ReadBuffer reports more bytes than it was allowed to read.
    FAnswerLength = std::min(serial->ReadBuffer(FAnswer.data(), kMaxAnswerBytes), kMaxAnswerBytes);
    if (!serial->IsOpen()) return FailSerialLink(*serial);
    return TRoadEnd::Done;
}

// talvo gets the PDU without the address and the CRC, which is why the pointer starts at +1 and
// the length is 3 less. An 8-byte read frame sends 5 bytes. The timeout is twice the configured
// one, clamped into int32.
THalvoTransfer::TRoadEnd THalvoTransfer::SendTcp(const TLinkSettings& link, uint8_t device) {
    std::array<uint8_t, kTcpScratchSize> pdu{};
    int32_t received = 0;
    const auto timeout = static_cast<int32_t>(
        std::clamp<int64_t>(2 * int64_t{link.TimeOut}, 0, std::numeric_limits<int32_t>::max()));
    if (UniversalTALVOSendAndWait(link.TALVOIP.c_str(), link.TALVOPort, device, FRequest.data() + 1,
                                  pdu.data(), timeout, static_cast<int32_t>(FRequestLength - 3), &received) &&
        received >= 0) {
        FRequestSent = true;
        const auto n = static_cast<std::size_t>(received);
        // The answer frame is the address plus the PDU, so n may be at most 299. A longer answer
        // leaves FAnswerLength at 0, and JudgeAnswer turns the check's timeout into AnswerTooLong.
        if (n + 1 > kFrameSize || n > pdu.size()) return TRoadEnd::AnswerTooLong;
        FAnswer[0] = device;
        std::memcpy(FAnswer.data() + 1, pdu.data(), n);
        FAnswerLength = n + 1;
        return TRoadEnd::Done;
    }
    char reason[kTcpReasonSize + 1] = {};
    const int32_t code = UniversalTALVOLastError(reason, kTcpReasonSize);
    // Only these two codes show that the request never left; after any other error the device may
    // have it.
    FRequestSent = code != kTalvoNotConnected && code != kTalvoBadArgument;
    // Without a reason the peer is there and kept silent: the answer check says so.
    if (reason[0] == '\0') return TRoadEnd::Done;
    return FailTcpLink(link, reason);
}

// Timeouts and CRC errors end the check. Only answers that passed both are dumped. A foreign
// address and an exception can both fail the answer, and the cause recorded is the first one met.
void THalvoTransfer::JudgeAnswer(uint8_t device, bool trace, TRoadEnd end) {
    const TAnswerCheck check = CheckAnswer(device, FAnswer.data(), FAnswerLength, FAnswerHasCrc);
    if (check.TimeOut) {
        AddMessage("TimeOut, cancel reading");
        Fail(end == TRoadEnd::AnswerTooLong ? TTransferFailure::AnswerTooLong : TTransferFailure::TimeOut);
        return;
    }
    if (check.CrcError) {
        AddMessage("CRC error, cancel reading");
        Fail(TTransferFailure::CrcError);
        return;
    }
    if (trace) {
        AddMessage("Receive:");
        HexDump(Answer());
    }
    if (check.OtherAddress) {
        AddMessage("Answer of different address device, cancel reading");
        Fail(TTransferFailure::OtherAddress);
    }
    if (check.Exception) Fail(TTransferFailure::Exception);
}

// Whatever was read before the port failed is dropped, so nothing is checked or copied from it.
THalvoTransfer::TRoadEnd THalvoTransfer::FailSerialLink(const ISerialLink& serial) {
    const std::string why = serial.Failure();
    AddMessage((why.empty() ? std::string("Serial port closed") : why) + ", cancel reading");
    FAnswerLength = 0;
    Fail(TTransferFailure::LinkFailed);
    return TRoadEnd::LinkFailed;
}

THalvoTransfer::TRoadEnd THalvoTransfer::FailTcpLink(const TLinkSettings& link, const char* reason) {
    // talvo ignores blanks around the address, and so does the line.
    AddMessage("Modbus TCP " + std::string(platform::TrimView(link.TALVOIP)) + ":" + Num(link.TALVOPort) +
               ": " + reason + ", cancel reading");
    Fail(TTransferFailure::LinkFailed);
    return TRoadEnd::LinkFailed;
}

// A command that holds the guard starts a transfer of its own: its first frame looks at
// the port first.
bool THalvo::BeginCommand(const TTransferGuard& guard) {
    // When the guard is not held, the command does nothing and its caller returns 0 or false.
    if (guard.Held()) FTransfer.BeginTransfer();
    return guard.Held();
}

// Each public command takes the guard once. The Do functions run inside it and call each other
// directly, as ReadFromHALVO does.
void THalvo::Transact(std::span<const uint8_t> request) {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return;
    DoTransact(request);
}

void THalvo::Identify() {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return;
    DoIdentify();
}

std::size_t THalvo::ReadRegisters(int start, std::span<uint8_t> destination, int count) {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return 0;
    return DoReadRegisters(start, destination, count);
}

void THalvo::ReadParset(int n) {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return;
    DoReadParset(n);
}

void THalvo::ReadEvents() {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return;
    DoReadEvents();
}

bool THalvo::WriteRegisters(int start, std::span<const uint8_t> source, int step, int count) {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return false;
    TWriteProgress progress;
    return DoWriteRegisters(start, source, step, count, progress);
}

void THalvo::WriteParset(int n, int m) {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return;
    DoWriteParset(n, m);
}

// Each step runs only if no earlier step stopped; an unknown device with no definitions skips
// every read. Finish also runs when a step throws, so FIsReading is reset and OnCompleteAll raised
// before the exception goes on.
void THalvo::ReadFromHALVO() {
    TTransferGuard guard(*this);
    if (!BeginCommand(guard)) return;
    FTransfer.BeginOperation();
    FIsReading = true;
    auto finish = [&] {
        if (FTransfer.CancelFlag()) AddMessage("Reading canceled");
        FIsReading = false;
        Raise(OnCompleteAll);
    };
    try {
        Raise(OnBeginRead);
        DoIdentify();
        const TReadOptions options = GetReadOptions();
        if (!FTransfer.Stopped() && options.ReadParset1) DoReadParset(1);
        if (!FTransfer.Stopped() && options.ReadParset2) DoReadParset(2);
        if (!FTransfer.Stopped() && options.ReadEvents) DoReadEvents();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void THalvo::DoTransact(std::span<const uint8_t> request) {
    FTransfer.Transact(request, GetReadOptions().DeviceNumber, TraceMessages);
}

// The identification text runs up to the first zero byte. Its second character picks the type: '2'
// sets type 1 and '3' sets type 2. Any other text stops the reading only when no definitions are
// loaded.
void THalvo::DoIdentify() {
    FTransfer.BeginOperation();
    AddMessage("Identification of device:");
    // Unless tracing, the title line is removed after a successful answer, so only the line naming
    // the type is left.
    const std::size_t progress = FTransfer.LastLineMark();
    DoTransact(BuildIdentRequest(GetReadOptions().DeviceNumber));
    if (FTransfer.Stopped() || FTransfer.Answer().empty()) {
        FTransfer.ExplainException();
        return;
    }
    if (FTransfer.AnswerFunction() != kFnReadHolding) {
        FTransfer.Stop(TTransferFailure::UnexpectedFunction);
        return;
    }
    const std::span<const uint8_t> data = FTransfer.AnswerData();
    const auto* chars = reinterpret_cast<const char*>(data.data());
    const std::string text(chars, std::find(chars, chars + data.size(), '\0'));
    SetUnitVersion(platform::Cp1250ToUtf8(text));
    if (!TraceMessages) FTransfer.RemoveLine(progress);
    const char kind = text.size() >= 2 ? text[1] : '\0';
    if (kind == '2') {
        AddMessage("Identification of device:VESK-2");
        SetDeviceType(1);
    } else if (kind == '3') {
        AddMessage("Identification of device:VESK-3");
        SetDeviceType(2);
    } else {
        AddMessage("Identification of device:?");
        // Without definitions there is no register map: nothing could be read.
        if (!Defs().Loaded()) FTransfer.Stop(TTransferFailure::UnknownDevice);
    }
}

// Frames of at most kMaxFrameRegisters registers. The offset moves by the bytes asked for, even
// when fewer arrived, so a short answer leaves a gap; stored counts only the bytes actually
// copied, and callers compare it with what they asked for.
std::size_t THalvo::DoReadRegisters(int start, std::span<uint8_t> destination, int count) {
    std::size_t stored = 0;
    std::size_t offset = 0;
    while (count > 0 && !FTransfer.Stopped()) {
        const int n = std::min(count, kMaxFrameRegisters);
        DoTransact(BuildReadRequest(GetReadOptions().DeviceNumber, start, n));
        if (FTransfer.Stopped()) break;
        if (FTransfer.AnswerFunction() != kFnReadHolding) {
            FTransfer.Stop(TTransferFailure::UnexpectedFunction);
            break;
        }
        // A device's byte count is not trusted beyond the frame asked for and the
        // bytes that came.
        const std::span<const uint8_t> data = FTransfer.AnswerData();
        // Once the offset passes the destination, room is 0 and nothing more is copied, but the
        // frames are still read.
        const std::size_t room = offset < destination.size() ? destination.size() - offset : 0;
        const std::size_t take = std::min({data.size(), static_cast<std::size_t>(2 * n), room});
        std::copy_n(data.begin(), take, destination.begin() + static_cast<std::ptrdiff_t>(offset));
        stored += take;
        count -= n;
        start += n;
        offset += static_cast<std::size_t>(2 * n);
        WaitSilence();
    }
    return stored;
}

void THalvo::DoReadParset(int n) {
    if (n != 1 && n != 2) return;
    if (FTransfer.CancelFlag()) {
        AddMessage("Reading of parset " + Num(n) + ": Reading canceled");
        return;
    }
    // A pending cancel stops the set (above); an earlier operation's failure does not.
    FTransfer.ClearFailure();
    AddMessage("Read parset " + Num(n));
    const std::size_t progress = FTransfer.LastLineMark();
    // With 0 registers no frame is sent: stored 0 is not less than 0 bytes, and the set is stored
    // as empty.
    const int registers = std::clamp<int32_t>(Defs().ZnsSize, 0, kMaxParsetRegisters);
    const auto bytes = static_cast<std::size_t>(2 * registers);
    std::array<uint8_t, kParsetCapacity> scratch{};
    const std::size_t stored = DoReadRegisters(Defs().ParsetAddress(n), scratch, registers);
    if (FTransfer.Stopped()) {
        FTransfer.ExplainException();
        return;
    }
    if (stored < bytes) {
        FTransfer.Stop(TTransferFailure::Incomplete);
        return;
    }
    // The document's set changes only after the whole set has arrived; a failed read leaves it as
    // it was.
    std::copy_n(scratch.begin(), bytes, n == 1 ? Parset1Data() : Parset2Data());
    FModified = true;
    if (n == 1) {
        SetParset1Length(static_cast<uint16_t>(bytes));
    } else {
        SetParset2Length(static_cast<uint16_t>(bytes));
    }
    if (!TraceMessages) FTransfer.RemoveLine(progress);
    AddMessage("Read parset " + Num(n) + " :OK");
    if (n == 1) {
        SetParset1ReadDate(Today());
        Raise(OnCompleteZestawNastaw1);
    } else {
        SetParset2ReadDate(Today());
        Raise(OnCompleteZestawNastaw2);
    }
}

// The walk stops at the first record it cannot step over. An undefined code ends the data; an end
// mark ends it only when bytes follow its record. An end mark at 40 with length 4 gives 44 < 44,
// false, with 44 bytes read, and true with 60 bytes read.
bool THalvo::EventsComplete(std::span<const uint8_t> buffer, const TEventTable& table) {
    TEventWalker walker(buffer, buffer.size(), table);
    while (walker.Next()) {
    }
    // An end mark counts only when bytes follow it: the device may not have written
    // the page after it yet.
    switch (walker.End()) {
        case TEventWalkEnd::UndefinedCode:
            return true;
        case TEventWalkEnd::EndMark:
            return walker.Offset() + table[buffer[walker.Offset()]].Length < walker.DataLength();
        default:
            return false;
    }
}

// Pages are read from EvBufFirstReg while none has stopped, the data is not complete and the last
// register has not been passed. The work buffer holds the limit plus one more page, because the
// loop stops only after total has passed the limit.
void THalvo::DoReadEvents() {
    FTransfer.BeginOperation();
    FIsReading = true;
    const std::string title = "Event register reading: ";
    AddMessage(title);
    std::size_t progress = FTransfer.LastLineMark();
    std::vector<uint8_t> work(kEventsWorkSize);
    std::size_t total = 0;
    std::size_t logged = 0;
    // What the image keeps of what arrived, and what the log says of it.
    auto keep = [&] { return std::min(total, kEventsReadLimit); };
    // Replaces the previous count line, so the log shows one growing total unless tracing.
    auto logTotal = [&] {
        if (!TraceMessages) FTransfer.RemoveLine(progress);
        AddMessage(title + Num(static_cast<int64_t>(keep())) + " bytes");
        progress = FTransfer.LastLineMark();
        logged = keep();
    };

    // Stores only when something arrived, so a first page that fails keeps the document's previous
    // register; this also runs when a step throws.
    auto finish = [&] {
        if (total > 0) {
            // A page that arrived whole is kept, even when Cancel came during the wait after it.
            if (logged != keep()) logTotal();
            std::copy_n(work.begin(), keep(), EventsBuffer());
            SetEventsLength(static_cast<uint16_t>(keep()));
            SetEventsReadDate(Today());
            FModified = true;
        }
        FIsReading = false;
        Raise(OnEvRegCompleted);
    };
    try {
        const bool showAll = GetReadOptions().ShowAllEvents != 0;
        int page = Defs().EvBufFirstReg;
        bool complete = false;
        do {
            total += DoReadRegisters(page, std::span(work).subspan(total), kEventsPageRegisters);
            if (FTransfer.Stopped()) break;
            logTotal();
            ++page;
            complete =
                (showAll && EventsComplete({work.data(), total}, EventTable())) || total > kEventsReadLimit;
            WaitSilence();
        } while (!FTransfer.Stopped() && !complete && page <= Defs().EvBufLastReg);
        // The device ends its register with an exception answer.
        if (FTransfer.LastFailure() == TTransferFailure::Exception && total > 0) FTransfer.ClearFailure();
        FTransfer.ExplainException();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Count is cut to the whole words of source; a step of 0 or less means as many as one frame holds.
// With step 32 and a frame limit no lower, 70 registers go out as 32, 32 and 6.
bool THalvo::DoWriteRegisters(int start, std::span<const uint8_t> source, int step, int count,
                              TWriteProgress& progress) {
    progress = {};
    count = std::min(count, static_cast<int>(source.size() / 2));
    std::size_t offset = 0;
    // Only a failure ends a write early, never a cancel.
    while (count > 0 && !FTransfer.ErrorFlag()) {
        const int n = std::min({step <= 0 ? count : step, kMaxFrameRegisters, count});
        const std::vector<uint8_t> request = BuildWriteRequest(
            GetReadOptions().DeviceNumber, start, source.subspan(offset, static_cast<std::size_t>(2 * n)));
        // The counters move on before the exchange, and InDoubt is set, so a throw from the link
        // still leaves the frame in doubt.
        count -= n;
        start += n;
        offset += static_cast<std::size_t>(2 * n);
        // Until the device's answer says otherwise, also when the link throws.
        progress.InDoubt = n;
        DoTransact(request);
        // One dot per frame shows progress in the log.
        if (FTransfer.MessageLog()) FTransfer.MessageLog()->TypeKey('.');
        if (FTransfer.ErrorFlag()) {
            // Refused by the device, or never sent: the frame is not in the device.
            if (!FTransfer.RequestSent() || FTransfer.LastFailure() == TTransferFailure::Exception)
                progress.InDoubt = 0;
            return false;
        }
        if (FTransfer.AnswerFunction() != kFnWriteMultiple) {
            FTransfer.Fail(TTransferFailure::UnexpectedFunction);
            return false;
        }
        progress.Confirmed += n;
        progress.InDoubt = 0;
        WaitSilence();
    }
    // True when every register was sent, and also for a count of 0.
    return count <= 0;
}

// Writes the document's set n into the device's set m. An odd last byte of the length is not
// written.
void THalvo::DoWriteParset(int n, int m) {
    if (n != 1 && n != 2) return;
    FTransfer.BeginOperation();
    std::string title = "Save of parset" + Num(n);
    if (m != n) title += " do " + Num(m);
    const uint16_t length = n == 1 ? GetParset1Length() : GetParset2Length();
    if (length == 0) {
        AddMessage(title + ": Parset " + Num(n) + " is empty - command aborted");
        return;
    }
    AddMessage(title);
    const std::size_t titleLine = FTransfer.LastLineMark();
    TWriteProgress progress;
    const int registers = length / 2;
    // What the device's set holds now, when the write stopped part-way; a frame whose
    // answer was lost or spoilt may have been stored.
    auto tellDeviceSet = [&] {
        const std::string set = "Device parset " + Num(m);
        const std::string of = " of " + Num(registers) + " registers";
        const std::string again = ", the parset must be written again";
        // For example, 64 confirmed and 32 in doubt of 200 registers gives "Device parset 2: 64 of
        // 200 registers hold the new values and the next 32 may, the parset must be written
        // again".
        const int k = progress.Confirmed;
        const int l = progress.InDoubt;
        if (k == 0 && l == 0) {
            AddMessage(set + " unchanged");
        } else if (l == 0) {
            AddMessage(set + ": " + Num(k) + of + " hold the new values" + again);
        } else if (k == 0) {
            AddMessage(set + ": the first " + Num(l) + of + " may hold the new values" + again);
        } else {
            AddMessage(set + ": " + Num(k) + of + " hold the new values and the next " + Num(l) + " may" +
                       again);
        }
    };
    // The result replaces the title; only a frame the device refused rejects the
    // settings, any other stop is the line's.
    auto tellResult = [&](const char* result) {
        if (!TraceMessages) FTransfer.RemoveLine(titleLine);
        AddMessage(title + result);
    };
    const char* const notFinished = ": write not finished";
    bool written = false;
    try {
        written = DoWriteRegisters(Defs().ParsetAddress(m), {n == 1 ? Parset1Data() : Parset2Data(), length},
                                   Defs().ZnsSendStep, registers, progress);
    } catch (...) {
        tellResult(notFinished);
        tellDeviceSet();
        throw;
    }
    if (written) {
        tellResult(": OK");
        return;
    }
    // Only an exception answer means the device refused the values; a timeout or a broken link
    // gives "write not finished".
    tellResult(FTransfer.LastFailure() == TTransferFailure::Exception ? ": Settings rejected by device"
                                                                      : notFinished);
    tellDeviceSet();
}

// FLinesAdded counts every line added, not the log's size; marks are values of this count.
void THalvoTransfer::AddMessage(const std::string& text) {
    if (!FMessageLog) return;
    AddLogLine(*FMessageLog, text);
    ++FLinesAdded;
}

// The count goes down with the removed last line, so the next line added gets the same mark.
void THalvoTransfer::RemoveLastMessage() {
    if (!FMessageLog || FMessageLog->Count() == 0) return;
    FMessageLog->Delete(FMessageLog->Count() - 1);
    if (FLinesAdded > 0) --FLinesAdded;
}

// The update scope groups the dump lines into one update of the log.
void THalvoTransfer::HexDump(std::span<const uint8_t> bytes) {
    if (!FMessageLog) return;
    platform::TUpdateScope update(*FMessageLog);
    for (const std::string& line : HexDumpLines(bytes)) AddMessage(line);
}

// Mark 0 means no line was added yet. With a mark of 5, FLinesAdded 8 and a log of 20 lines, the
// line removed is at index 20 - 1 - 3 = 16.
void THalvoTransfer::RemoveLine(std::size_t mark) {
    if (!FMessageLog || mark == 0 || mark > FLinesAdded) return;
    // Lines go only at the end and leave only from the front, so the line keeps its
    // distance from the end.
    const std::size_t after = FLinesAdded - mark;
    const int index = FMessageLog->Count() - 1 - static_cast<int>(after);
    if (index < 0) return;
    FMessageLog->Delete(index);
}

}  // namespace app
