/* A C program against talvo.h and libtalvo.so. */
#include <stdio.h>
#include <string.h>

#include "talvo.h"

/* Exits with the number of failed checks, so 0 means every check passed, and each failure prints
   the name of what failed. */
int main(void) {
    static const uint8_t expected[12] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x06,
                                         0x1F, 0x03, 0x0F, 0xA0, 0x00, 0x7D};
    uint8_t frame[12];
    char text[64];
    int failures = 0;
    if (BuildTALVOReadRegs(0x0FA0, 125, 1, 31, frame) != 12 || memcmp(frame, expected, 12) != 0) {
        puts("BuildTALVOReadRegs");
        ++failures;
    }
    /* One byte less than the buffer is passed as its size. */
    TALVOGetErrorDescription(kTalvoTimeout, text, (int32_t)(sizeof text - 1));
    if (strcmp(text, "Timeout") != 0) {
        puts("TALVOGetErrorDescription");
        ++failures;
    }
    if (TALVOReadRegs(101, 1, 0, 1, 100, NULL, true) != -6 || !TALVOCloseAll()) {
        puts("table");
        ++failures;
    }
    return failures;
}
