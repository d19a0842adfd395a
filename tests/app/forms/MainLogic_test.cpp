// The main window's plain logic: its "halvo.ini" record, title, command line, new names,
// scale box, data directory and logo.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/forms/CommandLine.h"
#include "app/forms/FrameSize.h"
#include "app/forms/MainConfig.h"
#include "app/forms/MainLogo.h"
#include "app/forms/XScaleBox.h"
#include "platform/Profile.h"
#include "tests/support/TempDirTest.h"

namespace app {
namespace {

using platform_test::TempDirTest;

// Fixture for the "halvo.ini" record; its helper lets each case name only its keys, under a CRLF
// "[Trevolan]" header, and reads the file back through the same call the window uses.
class MainConfigTest : public TempDirTest {
protected:
    // Every key text passed in must end with its own "\r\n", as the cases do, or it runs into
    // nothing else but still forms the last line.
    TMainConfig ReadWith(const std::string& keys) {
        Write("halvo.ini", "[Trevolan]\r\n" + keys);
        return ReadMainConfig("Trevolan");
    }
};

// With no file, reading yields the default record, and writing it back creates the file with all
// seven keys in a fixed order: TALVOComm, TALVOIP, TALVOPort, Port, Speed, Time_Out, TimeSilence.
TEST_F(MainConfigTest, WithoutTheFileTheDefaultsAndAllSevenKeysWrittenBack) {
    const TMainConfig c = ReadMainConfig("Trevolan");
    EXPECT_EQ(c, TMainConfig());
    EXPECT_EQ(c.CommPort, "COM1");
    EXPECT_EQ(c.Speed, br9600);
    EXPECT_EQ(c.TimeOutMs, 500);
    EXPECT_EQ(c.TimeSilenceMs, 300);
    EXPECT_FALSE(c.UseModbusTcp);
    EXPECT_EQ(c.TcpAddress, "127.0.0.1");
    EXPECT_EQ(c.TcpPort, 502);

    ASSERT_TRUE(WriteMainConfig(c, "Trevolan"));
    // Speed is stored as an index rather than a rate: br9600 is written as 6, just as 12 reads as
    // br115200 and 0 as br110 below. The flag is written as 0 and the lines end in CRLF.
    EXPECT_EQ(Read("halvo.ini"),
              "[Trevolan]\r\nTALVOComm=0\r\nTALVOIP=127.0.0.1\r\nTALVOPort=502\r\nPort=COM1\r\nSpeed=6\r\n"
              "Time_Out=500\r\nTimeSilence=300\r\n");
}

// An out-of-range or unreadable value leaves that field at its default. Examples are TALVOComm=2,
// a TCP port of 70000 or -1, a Speed of 99 or -1, and waits of 0, negative or "x". A bare positive
// port number gains "COM" ("3" gives "COM3"), while "0", "-2" and paths are kept as typed. The
// address is cut to 15 characters.
TEST_F(MainConfigTest, KeysReadAsTheWindowUsesThem) {
    struct Case {
        const char* keys;
        TMainConfig expected;
    };
    // Builds the expected record from the defaults with one change, so each case differs from the
    // default only where it says.
    auto with = [](auto change) {
        TMainConfig c;
        change(c);
        return c;
    };
    const std::vector<Case> cases = {
        {"Port=3\r\n", with([](TMainConfig& c) { c.CommPort = "COM3"; })},
        {"Port=COM5\r\n", with([](TMainConfig& c) { c.CommPort = "COM5"; })},
        {"Port=/dev/ttyUSB0\r\n", with([](TMainConfig& c) { c.CommPort = "/dev/ttyUSB0"; })},
        {"Port=\r\n", with([](TMainConfig& c) { c.CommPort = ""; })},
        {"Port=0\r\n", with([](TMainConfig& c) { c.CommPort = "0"; })},
        {"Port=-2\r\n", with([](TMainConfig& c) { c.CommPort = "-2"; })},
        {"TALVOComm=1\r\n", with([](TMainConfig& c) { c.UseModbusTcp = true; })},
        {"TALVOComm=2\r\n", TMainConfig()},
        // A whole dotted address has 15 characters.
        {"TALVOIP=192.168.100.200\r\n", with([](TMainConfig& c) { c.TcpAddress = "192.168.100.200"; })},
        {"TALVOIP=192.168.100.200.7\r\n", with([](TMainConfig& c) { c.TcpAddress = "192.168.100.200"; })},
        {"TALVOPort=1502\r\n", with([](TMainConfig& c) { c.TcpPort = 1502; })},
        {"TALVOPort=65535\r\n", with([](TMainConfig& c) { c.TcpPort = 65535; })},
        {"TALVOPort=0\r\n", with([](TMainConfig& c) { c.TcpPort = 0; })},
        {"TALVOPort=70000\r\n", TMainConfig()},
        {"TALVOPort=-1\r\n", TMainConfig()},
        {"Speed=12\r\n", with([](TMainConfig& c) { c.Speed = br115200; })},
        {"Speed=0\r\n", with([](TMainConfig& c) { c.Speed = br110; })},
        {"Speed=99\r\n", TMainConfig()},
        {"Speed=-1\r\n", TMainConfig()},
        {"Time_Out=1\r\nTimeSilence=20\r\n", with([](TMainConfig& c) {
             // Both waits are accepted down to 1 ms; only zero or below falls back.
             c.TimeOutMs = 1;
             c.TimeSilenceMs = 20;
         })},
        {"Time_Out=0\r\nTimeSilence=0\r\n", TMainConfig()},
        {"Time_Out=-5\r\nTimeSilence=-1\r\n", TMainConfig()},
        {"Time_Out=x\r\n", TMainConfig()},
    };
    // The key text is streamed after a failure so the failing row is named.
    for (const Case& c : cases) EXPECT_EQ(ReadWith(c.keys), c.expected) << c.keys;
}

// The file uses LF endings, a comment line, another section that also has a Port key, and an
// upper-case section name. The write must replace only the record's own keys.
TEST_F(MainConfigTest, OtherSectionsAndLinesSurviveTheWrite) {
    Write("halvo.ini", "; ours\n[Other]\nPort=7\n[TREVOLAN]\nPort=3\nExtra=kept\n");
    TMainConfig c = ReadMainConfig("Trevolan");  // section names in any case
    EXPECT_EQ(c.CommPort, "COM3");
    c.UseModbusTcp = true;
    c.TcpPort = 1502;
    ASSERT_TRUE(WriteMainConfig(c, "Trevolan"));
    EXPECT_EQ(ReadMainConfig("Trevolan"), c);
    // The other section's bare "7" is neither rewritten nor turned into "COM7".
    EXPECT_EQ(platform::GetPrivateProfileString("Other", "Port", "", "halvo.ini"), "7");
    EXPECT_EQ(platform::GetPrivateProfileString("Trevolan", "Extra", "", "halvo.ini"), "kept");
    // The port is written back in its read form "COM3", not the "3" the file held.
    EXPECT_EQ(platform::GetPrivateProfileString("Trevolan", "Port", "", "halvo.ini"), "COM3");
}

// ApplyToLink copies port, speed, reply wait and silence wait into the serial link. LinkSettingsOf
// then bundles the TCP choice, address and port with the two waits and a pointer to that same
// link.
TEST_F(MainConfigTest, TheLinkGetsPortSpeedAndBothWaitsAtStart) {
    TMainConfig c = ReadWith("Port=/dev/ttyUSB1\r\nSpeed=12\r\nTime_Out=1200\r\nTimeSilence=40\r\n");
    TRsdHan link;
    ApplyToLink(c, link);
    EXPECT_EQ(link.CommPort(), "/dev/ttyUSB1");
    EXPECT_EQ(link.BaudRate(), br115200);
    EXPECT_EQ(link.ReadTotalTimeoutConstant(), 1200);
    EXPECT_EQ(link.SilenceTime(), 40);

    c.UseModbusTcp = true;
    c.TcpAddress = "10.0.0.2";
    c.TcpPort = 1502;
    // The pointer is kept as given; the check below compares addresses, not contents.
    const TLinkSettings s = LinkSettingsOf(c, &link);
    EXPECT_TRUE(s.TALVOComm);
    EXPECT_EQ(s.TALVOIP, "10.0.0.2");
    EXPECT_EQ(s.TALVOPort, 1502);
    EXPECT_EQ(s.TimeOut, 1200);
    EXPECT_EQ(s.TimeSilence, 40);
    EXPECT_EQ(s.SerialLink, &link);
}

// Only the last path component counts, cut at its first dot, so "/a.b/prog" gives "prog". An
// all-upper-case name is shown with only its first letter upper, while "trevolan" keeps its case.
// An empty path gives an empty title.
TEST(ApplicationTitle, TheExecutablesNameUpToItsFirstDot) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SERVICE.EXE", "Service"},
        {"/opt/halvo/Trevolan", "Trevolan"},
        {"/x/TREVOLAN", "Trevolan"},
        {"trevolan.bin.old", "trevolan"},
        {"x", "x"},
        {"", ""},
        {"/a.b/prog", "prog"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitle(path), title) << path;
}

// This check is stricter than the scan below, which takes "SERVICE" and "-Service" as service mode
// too.
TEST(ServiceWord, OnlyTheExactLowerCaseWordAtCreation) {
    EXPECT_TRUE(ServiceWordGiven({"a.halvo", "service"}));
    EXPECT_TRUE(ServiceWordGiven({"service", "b.halvo"}));
    EXPECT_FALSE(ServiceWordGiven({"SERVICE"}));
    EXPECT_FALSE(ServiceWordGiven({"-service"}));
    EXPECT_FALSE(ServiceWordGiven({"services"}));
    EXPECT_FALSE(ServiceWordGiven({}));
}

using K = TCommandKind;
using Actions = std::vector<TCommandAction>;

// Words ending in ".halvo" in any letter case are documents, looked up through the given callback.
// The first missing one adds a MissingFile action and stops the scan. "service" in any case, with
// or without a dash, adds ServiceMode and the scan goes on. Every other word is gathered into one
// NewFromParams text joined by single spaces. That text comes last, after any MissingFile.
TEST(CommandLine, ScanRows) {
    const std::set<std::string> files = {"a.halvo", "b.halvo", "Data/Mixed.HALVO", "old-2006.halvo"};
    // Existence is a case-sensitive set lookup, so "X.Halvo" is missing although "x.halvo"-style
    // names exist.
    const auto exists = [&](const std::string& name) { return files.count(name) > 0; };
    struct Case {
        std::vector<std::string> params;
        Actions actions;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{"a.halvo", "b.halvo"}, {{K::OpenDocument, "a.halvo"}, {K::OpenDocument, "b.halvo"}}},
        // The scan ends at the missing document; later words are not looked at.
        {{"x.halvo", "-buffile", "ev.bin"}, {{K::MissingFile, "file: x.halvodoes not exists"}}},
        {{"a.halvo", "X.Halvo", "b.halvo"},
         {{K::OpenDocument, "a.halvo"}, {K::MissingFile, "file: X.Halvodoes not exists"}}},
        // Options gathered before the missing one still build their document.
        {{"-halvotype", "vesk2", "x.halvo"},
         {{K::MissingFile, "file: x.halvodoes not exists"}, {K::NewFromParams, "-halvotype vesk2"}}},
        {{"-buffile", "ev.bin", "-halvotype", "vesk3"},
         {{K::NewFromParams, "-buffile ev.bin -halvotype vesk3"}}},
        {{"-halvotype", "vesk2", "-zns1file", "p1.bin"},
         {{K::NewFromParams, "-halvotype vesk2 -zns1file p1.bin"}}},
        {{"-h"}, {{K::NewFromParams, "-h"}}},
        {{"word"}, {{K::NewFromParams, "word"}}},
        {{"service"}, {{K::ServiceMode, ""}}},
        {{"a.halvo", "SERVICE", "b.halvo"},
         {{K::OpenDocument, "a.halvo"}, {K::ServiceMode, ""}, {K::OpenDocument, "b.halvo"}}},
        {{"-Service"}, {{K::ServiceMode, ""}}},
        // The extension in any case; the path keeps its own.
        {{"Data/Mixed.HALVO"}, {{K::OpenDocument, "Data/Mixed.HALVO"}}},
        {{"old-2006.halvo"}, {{K::OpenDocument, "old-2006.halvo"}}},
        {{"dir.halvo/file"}, {{K::NewFromParams, "dir.halvo/file"}}},
        // Keys and the type word in lower case, file values as typed, "-" inside a path kept.
        {{"-BUFFILE", "Data/Ev-1.BIN", "-HalvoType", "VESK3"},
         {{K::NewFromParams, "-buffile Data/Ev-1.BIN -halvotype vesk3"}}},
        {{"-halvotype", "V3SIM-01", "-zns2file", "P2.bin"},
         {{K::NewFromParams, "-halvotype v3sim-01 -zns2file P2.bin"}}},
        // An empty parameter ends the scan.
        {{"a.halvo", "", "b.halvo"}, {{K::OpenDocument, "a.halvo"}}},
    };
    // Bracketing each parameter makes an empty one visible in the failure message.
    for (const Case& c : cases) {
        std::string row;
        for (const std::string& p : c.params) row += "[" + p + "]";
        EXPECT_EQ(ScanCommandLine(c.params, exists), c.actions) << row;
    }
}

// The value of the first -buffile, -zns1file or -zns2file, whichever comes first, names the
// window. The keys are matched in any case, and a dash inside a value does not start a new option.
// An empty value after the key gives an empty name, as does a string without such a key.
TEST(CommandLine, TheWindowIsNamedAfterTheFirstFileOption) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-buffile ev.bin -halvotype vesk3", "ev.bin"},
        {"-halvotype vesk2 -zns1file p1.bin", "p1.bin"},
        {"-zns2file two.bin -buffile ev.bin", "two.bin"},
        {"-halvotype vesk2", ""},
        {"-h", ""},
        {"word", ""},
        {"-buffile Data/Ev-1.BIN -halvotype vesk3", "Data/Ev-1.BIN"},
        {"-buffile /tmp/my-dir/-odd.bin", "/tmp/my-dir/-odd.bin"},
        {"-halvotype profile -buffile ev.bin", "ev.bin"},
        {"-buffile  -zns1file p1.bin", ""},
        {"-BUFFILE Ev.bin", "Ev.bin"},
    };
    for (const auto& [options, name] : cases) EXPECT_EQ(ParamsWindowName(options), name) << options;
}

// The counter is read and updated. With false (no documents open), counting restarts at 1: "File
// 1" exists, so "File 2" is chosen and the counter left at 2. With true, it goes on from the
// counter, skipping "File 3" to give 4, then 5.
TEST(NewFileName, CountsFromOneWithoutDocumentsAndSkipsExistingFiles) {
    std::set<std::string> files = {"File 1.halvo", "File 3.halvo"};
    const auto exists = [&](const std::string& name) { return files.count(name) > 0; };
    // Starting at 7 shows that the false case ignores the earlier value.
    uint16_t counter = 7;
    EXPECT_EQ(NewFileName(counter, false, exists), "File 2.halvo");
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(NewFileName(counter, true, exists), "File 4.halvo");
    EXPECT_EQ(NewFileName(counter, true, exists), "File 5.halvo");
    files.clear();
    EXPECT_EQ(NewFileName(counter, false, exists), "File 1.halvo");
}

// Empty text gives the default decision, meaning no change. Unselected text that is not one of the
// box's items, such as "20", is taken as still being typed. Selected text from 10 to 50000 gives
// that scale. Any other selected text, whether out of range, not a number or too large for any
// integer, gives Autoscale with 0.
TEST(XScaleBox, Decisions) {
    using D = TXScaleDecision;
    struct Case {
        const char* text;
        bool selected;
        D decision;
    };
    const std::vector<Case> cases = {
        {"", true, {}},
        {"", false, {}},
        {"20", false, {}},  // still being typed
        {"20", true, {D::Scale, 20}},
        {"75", false, {D::Scale, 75}},  // an item chosen
        {"5000", false, {D::Scale, 5000}},
        {"Fit", false, {D::Autoscale, 0}},
        {"5", true, {D::Autoscale, 0}},
        {"60000", true, {D::Autoscale, 0}},
        {"x", true, {D::Autoscale, 0}},
        {"10", true, {D::Scale, 10}},
        {"50000", true, {D::Scale, 50000}},
        {"9", true, {D::Autoscale, 0}},
        {"50001", true, {D::Autoscale, 0}},
        {"99999999999999999999", true, {D::Autoscale, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideXScale(c.text, c.selected), c.decision) << c.text << " " << c.selected;
    // The box's first item is the autoscale choice.
    EXPECT_EQ(kXScaleItems[0], "Fit");
}

class DataDirectoryTest : public TempDirTest {};

// An existing directory is returned without its trailing slash. A missing one falls back to the
// installdir value under that registry key in "registry.ini", with its trailing slash dropped. If
// the file or the value is absent, the missing path comes back unchanged.
TEST_F(DataDirectoryTest, TheProgramsOwnDirectoryElseTheRegistrysInstallDir) {
    const std::string missing = Path("gone");
    EXPECT_EQ(ChooseDataDirectory(FDir + "/"), FDir);
    EXPECT_EQ(ChooseDataDirectory(missing), missing);  // no registry file
    Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Quarnel\\TREVOLAN]\nOther=1\n");
    EXPECT_EQ(ChooseDataDirectory(missing), missing);  // no such value
    Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Quarnel\\TREVOLAN]\ninstalldir=/opt/Trevolan/\n");
    EXPECT_EQ(ChooseDataDirectory(missing), "/opt/Trevolan");
    // An existing directory wins even when the registry value is present.
    EXPECT_EQ(ChooseDataDirectory(FDir), FDir);
}

// X stays 10. With 100 as the second argument, Y is the first argument minus 210: 600 gives 390,
// and 100 gives -110, which is not clamped to zero.
TEST(Logo, OriginNearTheBottomLeftCorner) {
    EXPECT_EQ(LogoOrigin(600, 100), (TLogoOrigin{10, 390}));
    EXPECT_EQ(LogoOrigin(100, 100), (TLogoOrigin{10, -110}));
}

// The row view's pointer is set in the body, once the vector holds its w*h pixels filled with the
// given value.
struct TImage {
    TImage(int w, int h, uint32_t fill)
        : Pixels(static_cast<std::size_t>(w * h), fill), Rows{nullptr, w, h, w} {
        Rows.Pixels = Pixels.data();
    }
    std::vector<uint32_t> Pixels;
    TPixelRows Rows;
};

// Within the overlap, each target pixel becomes (target AND mask) OR picture. White mask with
// black picture leaves the background, and black mask takes the picture's colour.
TEST(Logo, MaskByAndThenPictureByOrClippedToTheTarget) {
    TImage target(6, 4, 0x00AABBCC);
    TImage mask(3, 2, 0x00FFFFFF);
    TImage picture(3, 2, 0);
    // Mask black where the logo is drawn, the picture gives its colour there.
    mask.Rows.At(1, 0) = 0;
    picture.Rows.At(1, 0) = 0x00112233;
    mask.Rows.At(2, 1) = 0x0000FF00;
    picture.Rows.At(2, 1) = 0x00000001;
    picture.Rows.At(0, 1) = 0x00400000;  // OR over a kept background pixel

    // Origin {2,1} moves mask pixel (1,0) to target (3,1), (2,1) to (4,2) and (0,1) to (2,2).
    CompositeLogo(target.Rows, mask.Rows, picture.Rows, {2, 1});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            uint32_t expected = 0x00AABBCC;
            if (x == 3 && y == 1) expected = 0x00112233;
            // 0x00AABBCC AND 0x0000FF00 is 0x0000BB00, and OR 1 gives 0x0000BB01.
            if (x == 4 && y == 2) expected = (0x00AABBCC & 0x0000FF00) | 1;
            // White mask keeps the background, and the picture's bits are ORed in to give
            // 0x00EABBCC.
            if (x == 2 && y == 2) expected = 0x00AABBCC | 0x00400000;
            EXPECT_EQ(target.Rows.At(x, y), expected) << x << "," << y;
        }

    // Partly outside on every side: only the overlap changes, nothing is written outside.
    TImage small(2, 2, 0x00FFFFFF);
    TImage black(4, 4, 0);
    TImage none(4, 4, 0);
    // A black mask and picture zero every overlapped pixel, so counting zeros measures the
    // overlap. At {-3,-3} and {1,1} it is 1 pixel; at {-10,0} and {0,5} it is none.
    for (const TLogoOrigin at :
         {TLogoOrigin{-3, -3}, TLogoOrigin{1, 1}, TLogoOrigin{-10, 0}, TLogoOrigin{0, 5}}) {
        std::fill(small.Pixels.begin(), small.Pixels.end(), 0x00FFFFFF);
        CompositeLogo(small.Rows, black.Rows, none.Rows, at);
        int changed = 0;
        for (uint32_t p : small.Pixels) changed += p == 0;
        // The overlap width is the clipped right edge minus the clipped left edge, floored at 0.
        const int overlapW = std::max(0, std::min(2, at.X + 4) - std::max(0, at.X));
        const int overlapH = std::max(0, std::min(2, at.Y + 4) - std::max(0, at.Y));
        EXPECT_EQ(changed, overlapW * overlapH) << at.X << "," << at.Y;
    }
}

// Each side is the designed size or the available size less the decorations, whichever is smaller,
// but at least 1. For example, 960x508 less 10x37 gives 950x471, and 5x5 less 10x37 gives 1x1.
TEST(FirstFrameSize, AsDesignedWhereTheAreaHoldsItElseFittedToIt) {
    struct Case {
        TFrameSize available, decorations, size;
    };
    const TFrameSize designed{1000, 660};
    for (const Case& c : {
             Case{{1920, 1080}, {0, 0}, {1000, 660}},
             Case{{1280, 1024}, {10, 37}, {1000, 660}},
             Case{{1000, 660}, {0, 0}, {1000, 660}},
             // 1920 by 1080 at twice the scale, a panel at the bottom.
             Case{{960, 540}, {0, 0}, {960, 540}},
             Case{{960, 508}, {10, 37}, {950, 471}},
             Case{{1024, 600}, {0, 0}, {1000, 600}},
             Case{{800, 800}, {0, 0}, {800, 660}},
             Case{{5, 5}, {10, 37}, {1, 1}},
         })
        EXPECT_EQ(FirstFrameSize(designed, c.available, c.decorations), c.size)
            << c.available.Width << "x" << c.available.Height;
}

// The window is shifted up and left just enough to end inside the area, without passing the area's
// left or top. Whatever still overhangs is cut off. In the second row, 20..500 in a 490-high area
// moves up 10 to 10..490. An empty area leaves the window unchanged.
TEST(FitInside, AWindowIsMovedUpAndLeftAsFarAsItHasToAndCutToTheArea) {
    struct Case {
        platform::TRect window, area, fitted;
    };
    for (const Case& c : {
             // The window manager takes 9 pixels for its title bar: moved up, then cut.
             Case{{0, 0, 800, 540}, {0, 0, 960, 531}, {0, 0, 800, 531}},
             Case{{30, 20, 830, 500}, {0, 0, 960, 490}, {30, 10, 830, 490}},
             Case{{300, 0, 960, 200}, {0, 0, 900, 540}, {240, 0, 900, 200}},
             Case{{0, 0, 960, 540}, {0, 0, 500, 300}, {0, 0, 500, 300}},
             // Inside: where it was.
             Case{{10, 10, 400, 300}, {0, 0, 900, 500}, {10, 10, 400, 300}},
             Case{{0, 0, 800, 540}, {0, 0, 1000, 600}, {0, 0, 800, 540}},
             // Out at the right and the bottom, or at the left: brought in.
             Case{{500, 300, 1100, 700}, {0, 0, 900, 500}, {300, 100, 900, 500}},
             Case{{-20, 0, 400, 300}, {0, 0, 300, 200}, {0, 0, 300, 200}},
             // An area that does not start at 0, as a screen's under a panel.
             Case{{-1, -1, 912, 528}, {0, 30, 911, 542}, {0, 30, 911, 542}},
             // No area left: where it was.
             Case{{0, 0, 800, 540}, {0, 0, 0, 0}, {0, 0, 800, 540}},
         })
        EXPECT_EQ(FitInside(c.window, c.area), c.fitted)
            << c.window.Left << "," << c.window.Top << " in " << c.area.Width() << "x" << c.area.Height();
}

// A frame inside the area stays as restored. Otherwise the size is the first frame size plus the
// decorations, placed as FitInside would. For the third row, min(1000, 1024-2) + 2 = 1002 and
// min(660, 680-25) + 25 = 680. The fourth row keeps its left edge and moves its top from 50 to 35
// so the bottom meets 720.
TEST(RestoredFrame, TheFirstSizeWithTheDecorationsInsideTheAreaWhereTheRestoreStickedOut) {
    struct Case {
        platform::TRect frame;
        TFrameSize decorations;
        platform::TRect available, restored;
    };
    const TFrameSize designed{1000, 660};
    for (const Case& c : {
             // 1366 by 768 at one and a half: the size of before the framing, 16 pixels of
             // title bar and borders round it.
             Case{{-1, -1, 912, 528}, {2, 16}, {0, 0, 911, 512}, {0, 0, 911, 512}},
             // 1920 by 1080 at two.
             Case{{-1, -1, 961, 556}, {2, 16}, {0, 0, 960, 540}, {0, 0, 960, 540}},
             // The designed size is too tall only with the decorations: as wide as designed.
             Case{{-1, -1, 1001, 684}, {2, 25}, {0, 0, 1024, 680}, {0, 0, 1002, 680}},
             Case{{100, 50, 1102, 735}, {2, 25}, {0, 0, 1280, 720}, {100, 35, 1102, 720}},
             // Inside: as the window manager restored it.
             Case{{139, 169, 1141, 854}, {2, 25}, {0, 0, 1280, 1024}, {139, 169, 1141, 854}},
             Case{{0, 0, 800, 400}, {2, 16}, {0, 0, 911, 512}, {0, 0, 800, 400}},
             // No area: as it is.
             Case{{-1, -1, 912, 528}, {2, 16}, {0, 0, 0, 0}, {-1, -1, 912, 528}},
         })
        EXPECT_EQ(RestoredFrame(c.frame, c.decorations, designed, c.available), c.restored)
            << c.frame.Width() << "x" << c.frame.Height() << " in " << c.available.Width() << "x"
            << c.available.Height();
}

}  // namespace
}  // namespace app
