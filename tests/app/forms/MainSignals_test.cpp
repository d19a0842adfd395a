// The program ended by SIGTERM, SIGINT or SIGHUP as a real process, on the README's set-up
// (the Vesk simulator on a socat pty pair) and as an ordinary user, whom the port's
// exclusive hold binds: it ends as closing the frame does, without questions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "platform/UniqueFd.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TempDirTest.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

const std::string kInputs = std::string(HALVO_TEST_DATA) + "/../../../data/sample/";
constexpr int kParset2Field = 2432;  // register 2433

std::vector<std::string> AsUser(std::vector<std::string> args) {
    if (::geteuid() == 0)
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return args;
}

std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// One run of the scripted program: its log, and how it ended.
struct TRun {
    bool Busy = false;
    std::vector<std::string> Log;
    int Status = -1;
    bool Has(const std::string& line) const { return std::find(Log.begin(), Log.end(), line) != Log.end(); }
    std::string Text() const {
        std::string text;
        for (const std::string& line : Log) text += line + "\n";
        return text;
    }
};

class MainSignals : public platform_test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::permissions(FDir, fs::perms::all);
        Pair = std::make_unique<peers::TPeerProcess>(
            AsUser({"socat", "pty,raw,echo=0,link=" + Path("device"), "pty,raw,echo=0,link=" + Path("pc")}));
        ASSERT_TRUE(peers::WaitForPath(Path("device"), *Pair) && peers::WaitForPath(Path("pc"), *Pair))
            << "socat made no pty pair";
        std::string ident = Bytes(kInputs + "ident.txt");
        while (!ident.empty() && (ident.back() == '\n' || ident.back() == '\r')) ident.pop_back();
        Sim = std::make_unique<peers::TPeerProcess>(std::vector<std::string>{
            HALVO_BIN_DIR "/vesk_sim", "--rtu", Path("device"), "--dump", Path("dump.bin"), "--ident", ident,
            "--parset1", kInputs + "parset1.bin", "--parset2", kInputs + "parset2.bin", "--events",
            kInputs + "events.bin"});
        ASSERT_EQ(Sim->FirstLine(), "READY");
    }
    void Settings(int timeSilenceMs) {
        Write("halvo.ini", "[Trevolan]\nPort=" + Path("pc") + "\nSpeed=12\nTime_Out=1000\nTimeSilence=" +
                               std::to_string(timeSilenceMs) + "\n");
        fs::permissions(Path("halvo.ini"), fs::perms::all);
    }

    // The program with `steps`; `signal` sent once its transfer runs, or once the steps
    // are over (idle).
    TRun Start(const std::string& steps, int signal, bool whileBusy, std::vector<std::string> more = {}) {
        std::vector<std::string> args{HALVO_BIN_DIR "/Trevolan.scripted", steps};
        args.insert(args.end(), more.begin(), more.end());
        peers::TPeerProcess program(AsUser(args));
        TRun run;
        bool ended = false;  // before its steps were over
        for (std::string line = program.FirstLine(std::chrono::seconds(60)); line != "IDLE";
             line = program.FirstLine(std::chrono::seconds(60))) {
            if (line.empty() && (ended = program.WaitEnd(run.Status, std::chrono::milliseconds(0)))) break;
            if (line == "BUSY") {
                run.Busy = true;
                if (whileBusy) program.Signal(signal);
            } else if (line.starts_with("LOG ")) {
                run.Log.push_back(line.substr(4));
            }
        }
        if (ended) return run;
        if (!whileBusy || !run.Busy) program.Signal(signal);
        EXPECT_TRUE(program.WaitEnd(run.Status, std::chrono::seconds(30))) << "still running\n" << run.Text();
        return run;
    }

    // The port free for a terminal program of the same user.
    bool PortOpensPlainly() {
        const std::string pc = Path("pc");
        return platform_test::RunUnprivileged([&] {
            const platform::TUniqueFd terminal(::open(pc.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
            return terminal.IsValid();
        });
    }

    std::unique_ptr<peers::TPeerProcess> Pair;
    std::unique_ptr<peers::TPeerProcess> Sim;
};

bool EndedBy(int status, int signal) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// A signal during a reading stops it as Cancel does; the port is given back and the
// options of the run are in "halvo.ini"; the next start reads whole and ends the same way
// while idle.
TEST_F(MainSignals, EachSignalEndsTheProgramAsClosingTheFrameDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        Settings(20);
        const TRun cut = Start("options,read", signal, true);
        EXPECT_TRUE(cut.Busy);
        EXPECT_TRUE(EndedBy(cut.Status, signal)) << cut.Status;
        EXPECT_TRUE(cut.Has("Reading canceled")) << cut.Text();
        EXPECT_TRUE(PortOpensPlainly());
        EXPECT_EQ(platform::GetPrivateProfileString("Trevolan", "Time_Out", "", "halvo.ini"), "1230");

        const TRun next = Start("read", signal, false);
        EXPECT_TRUE(EndedBy(next.Status, signal)) << next.Status;
        EXPECT_TRUE(next.Has("Identification of device:VESK-3")) << next.Text();
        EXPECT_TRUE(next.Has("Read parset 2 :OK")) << next.Text();
        EXPECT_FALSE(next.Has("Reading canceled")) << next.Text();
        EXPECT_TRUE(next.Log.back().starts_with("Event register reading: ")) << next.Text();
        EXPECT_TRUE(PortOpensPlainly());
        EXPECT_EQ(platform::GetPrivateProfileString("Trevolan", "Time_Out", "", "halvo.ini"), "1230");
    }
}

// The display going away (the X server ended with the session, or by the Ctrl-C that
// ends the program's process group under xvfb-run) ends the program from inside Qt, past
// its closing: the port is still given back and the options of the run written.
TEST_F(MainSignals, ADisplayThatGoesAwayLeavesThePortFreeAndTheSettingsWritten) {
    Settings(20);
    auto server = std::make_unique<peers::TPeerProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    const std::string display = server->FirstLine();
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display number";
    peers::TPeerProcess program(AsUser({"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=:" + display,
                                        HALVO_BIN_DIR "/Trevolan.scripted", "options,read"}));
    TRun run;
    for (std::string line = program.FirstLine(std::chrono::seconds(60)); line != "IDLE" && !line.empty();
         line = program.FirstLine(std::chrono::seconds(60)))
        if (line.starts_with("LOG ")) run.Log.push_back(line.substr(4));
    EXPECT_TRUE(run.Has("Read parset 2 :OK")) << run.Text();
    server.reset();
    ASSERT_TRUE(program.WaitEnd(run.Status, std::chrono::seconds(30))) << "still running";
    EXPECT_TRUE(PortOpensPlainly());
    EXPECT_EQ(platform::GetPrivateProfileString("Trevolan", "Time_Out", "", "halvo.ini"), "1230");
}

// A write is never cut between frames: the signal waits for its end.
TEST_F(MainSignals, ASignalDuringAWriteLetsItRunToItsEnd) {
    Settings(1000);  // a write long enough for the signal to come during it
    fs::copy_file(std::string(HALVO_BIN_DIR) + "/sample.halvo", Path("sample.halvo"));
    fs::permissions(Path("sample.halvo"), fs::perms::all);
    const TRun run = Start("write", SIGTERM, true, {Path("sample.halvo")});
    EXPECT_TRUE(run.Busy);
    EXPECT_TRUE(EndedBy(run.Status, SIGTERM)) << run.Status;
    // The write's progress dots follow the line.
    EXPECT_TRUE(std::any_of(run.Log.begin(), run.Log.end(), [](const std::string& line) {
        return line.starts_with("Writing to device runs to its end - window not closed");
    })) << run.Text();
    ASSERT_FALSE(run.Log.empty());
    EXPECT_EQ(run.Log.back(), "Save of parset1 do 2: OK") << run.Text();
    const std::string parset1 = Bytes(kInputs + "parset1.bin");
    EXPECT_EQ(Bytes(Path("dump.bin")).substr(2 * kParset2Field, parset1.size()), parset1);
    EXPECT_TRUE(PortOpensPlainly());
    // Unsaved as it was: the document stays as it is on disk.
    EXPECT_EQ(Bytes(Path("sample.halvo")), Bytes(std::string(HALVO_BIN_DIR) + "/sample.halvo"));
}

}  // namespace
}  // namespace app::test
