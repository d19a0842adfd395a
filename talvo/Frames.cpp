/*
 * Builds Modbus TCP request frames (function 3 reads, 16 writes several registers, 6 presets one)
 * into caller buffers, and checks and unpacks the answers. Every frame starts with the seven-byte
 * header PutHeader writes: transaction identifier, protocol identifier 0, length, unit id. The C
 * entry points check pointers and counts and then call the talvo builders, which take their
 * arguments as valid.
 */
#include "talvo/Frames.h"

#include <cstring>

#include "talvo.h"

namespace talvo {

uint16_t FrameTransId(const uint8_t* frame) {
    uint16_t id;
    // The identifier is copied in host byte order, just as PutHeader stores it, so it matches
    // without any swap; memcpy also avoids an unaligned read.
    std::memcpy(&id, frame, sizeof id);
    return id;
}

void PutHeader(uint8_t* frame, uint16_t transId, uint8_t unitId, size_t pduLen) {
    std::memcpy(frame, &transId, sizeof transId);
    PutBe16(frame + 2, 0);
    // The length field counts the unit id plus the PDU: a read request has pduLen 5, so the field
    // is 6 and the frame 6 + 6 = 12 bytes.
    PutBe16(frame + 4, static_cast<uint16_t>(pduLen + 1));
    frame[6] = unitId;
}

namespace {

// A request of a function code and two 16-bit values: 12 bytes.
int32_t BuildPair(uint8_t function, uint16_t first, uint16_t second, uint16_t transId, uint8_t unitId,
                  uint8_t* buffer) {
    PutHeader(buffer, transId, unitId, 5);
    buffer[7] = function;
    PutBe16(buffer + 8, first);
    PutBe16(buffer + 10, second);
    return 12;
}

int32_t CheckAnswer(uint16_t transId, uint8_t unitId, int32_t rxLen, const uint8_t* b, int32_t minLen) {
    // Nine bytes is the header plus function code plus one more, the least in which an exception
    // code can be seen.
    if (b == nullptr || rxLen < 9) return kTalvoTooFewBytes;
    if (GetBe16(b + 4) < 2) return kTalvoBadLengthField;
    if (FrameTransId(b) != transId) return kTalvoOtherTransaction;
    if (b[6] != unitId) return kTalvoOtherUnit;
    // Bit 7 marks an exception; one without a code is no success either.
    if (b[7] & 0x80) {
        if (b[8] == 0) return kTalvoShortAnswer;
        // The device's own exception code is returned as the result.
        return b[8];
    }
    // Reads pass 2 * RegCount + 9, so for 10 registers an answer needs at least 29 bytes; writes
    // pass 0, so any answer without the exception bit passes.
    if (rxLen < minLen) return kTalvoShortAnswer;
    return kTalvoOk;
}

}  // namespace

int32_t BuildReadRequest(uint16_t startReg, uint16_t regCount, uint16_t transId, uint8_t unitId,
                         uint8_t* buffer) {
    return BuildPair(3, startReg, regCount, transId, unitId, buffer);
}

int32_t BuildWriteRequest(uint16_t startReg, uint16_t regCount, uint16_t transId, uint8_t unitId,
                          const uint16_t* values, uint8_t* buffer) {
    // The byte count is one byte: callers keep regCount at kMaxRegCount or below.
    const size_t bytes = 2 * size_t{regCount};
    // The PDU is function, start, count, byte count and data, 6 + 2 * regCount bytes: for 3
    // registers the length field is 13 and the frame 19 bytes.
    PutHeader(buffer, transId, unitId, bytes + 6);
    buffer[7] = 16;
    PutBe16(buffer + 8, startReg);
    PutBe16(buffer + 10, regCount);
    buffer[12] = static_cast<uint8_t>(bytes);
    for (size_t i = 0; i < regCount; ++i) PutBe16(buffer + 13 + 2 * i, values[i]);
    return static_cast<int32_t>(bytes + 13);
}

int32_t BuildTALVOPresetReg(uint16_t Register, uint16_t TransId, uint8_t UnitId, uint16_t Value,
                            uint8_t* Buffer) {
    // Function 6 carries the register and its value in the two 16-bit slots, so it is built
    // exactly like a read request.
    return BuildPair(6, Register, Value, TransId, UnitId, Buffer);
}

}  // namespace talvo

using namespace talvo;

extern "C" {

// Nothing is written for arguments that make no frame: kTalvoNotConnected for a missing
// area, kTalvoBadArgument for a count that one frame does not hold.
int32_t BuildTALVOReadRegs(uint16_t StartReg, uint16_t RegCount, uint16_t TransId, uint8_t UnitId,
                           uint8_t* Buffer) noexcept {
    if (Buffer == nullptr) return kTalvoNotConnected;
    if (RegCount < 1 || RegCount > kMaxReadCount) return kTalvoBadArgument;
    return BuildReadRequest(StartReg, RegCount, TransId, UnitId, Buffer);
}

int32_t BuildTALVOWriteRegs(uint16_t StartReg, uint16_t RegCount, uint16_t TransId, uint8_t UnitId,
                            const uint16_t* Values, uint8_t* Buffer) noexcept {
    if (Buffer == nullptr || Values == nullptr) return kTalvoNotConnected;
    if (RegCount < 1 || RegCount > kMaxWriteCount) return kTalvoBadArgument;
    return BuildWriteRequest(StartReg, RegCount, TransId, UnitId, Values, Buffer);
}

int32_t CheckTALVOReadRegs(uint16_t, uint16_t RegCount, uint16_t TransId, uint8_t UnitId, int32_t RxLen,
                           const uint8_t* Buffer) noexcept {
    return CheckAnswer(TransId, UnitId, RxLen, Buffer, 2 * int32_t{RegCount} + 9);
}

int32_t CheckTALVOWriteRegs(uint16_t, uint16_t, uint16_t TransId, uint8_t UnitId, int32_t RxLen,
                            const uint8_t* Buffer) noexcept {
    return CheckAnswer(TransId, UnitId, RxLen, Buffer, 0);
}

int32_t GetTALVOReadRegs(uint16_t RegCount, const uint8_t* Source, uint16_t* Destination,
                         bool Swap) noexcept {
    if (Source == nullptr || Destination == nullptr) return 0;
    // Register data begins after the header, function code and byte count, at offset 9.
    const uint8_t* data = Source + 9;
    for (size_t i = 0; i < RegCount; ++i) {
        uint16_t value;
        std::memcpy(&value, data + 2 * i, sizeof value);
        // With Swap each register is decoded big-endian as it travels on the wire; without it the
        // two bytes are taken in host order.
        Destination[i] = Swap ? GetBe16(data + 2 * i) : value;
    }
    // The result is 0 in every case, also for a null pointer, when nothing is written.
    return 0;
}

}  // extern "C"
