/*
 * ASCII-only text helpers: case mapping touches only A to Z and a to z, so bytes above 0x7F, UTF-8
 * included, pass unchanged. Trim copies what the inline TrimView finds, and the line and hex
 * helpers build new strings from their input.
 */
#include "platform/Strings.h"

namespace platform {

namespace {
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Upper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Lower(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    // Texts of different lengths never match, and this check also keeps b[i] in range for the loop
    // below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of s, so a prefix longer than s compares unequal and gives false; an
    // empty prefix always matches.
    return s.substr(0, prefix.size()) == prefix;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break: in "a\r\nb" the CR at 1 ends "a", i steps over the LF, start becomes
        // 3, and "b" is added after the loop.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A break at the very end adds no empty last line, and empty text gives no lines at all; empty
    // lines between two breaks are kept.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string HexText(unsigned value, int minDigits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // A do-while, so that the value 0 still yields the digit "0".
    do {
        text.insert(text.begin(), kDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < minDigits)
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
    return text;
}

std::string HexLine(std::span<const uint8_t> bytes) {
    std::string line;
    line.reserve(bytes.size() * 3);
    // Each byte is padded to two digits, so {0x0A, 0xFF} gives "0A FF " with a blank after the
    // last byte too.
    for (uint8_t b : bytes) line += HexText(b, 2) + ' ';
    return line;
}

}  // namespace platform
