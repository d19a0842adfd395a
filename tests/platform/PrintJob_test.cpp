// The job of one printed part on the recording printer, and what it reports of itself.
#include "platform/PrintJob.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"
#include "platform/Prompts.h"
#include "tests/support/PrintFailures.h"

namespace platform {
namespace {

constexpr const char* kStopped = "the queue Q, which is stopped (out of toner)";

class PrintJobTest : public testing::Test {
protected:
    // One part: a page with a line, then the job's end.
    void PrintPart(const std::string& title) {
        TPrintJob job(Printer, "The part", title);
        Printer.Canvas()->TextOut(0, 0, title);
        job.End();
    }

    TRecordingPrintTarget Printer;
    TRecordingPrompts Prompts;
    TPromptsScope PromptsScope{Prompts};
};

TEST_F(PrintJobTest, APartIsOneJobThatEndsWithNothingToTell) {
    PrintPart("One");
    ASSERT_EQ(Printer.Jobs.size(), 1u);
    EXPECT_EQ(Printer.Jobs[0].Title, "One");
    EXPECT_TRUE(Printer.Jobs[0].Ended);
    EXPECT_FALSE(Printer.Jobs[0].Held);
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(PrintJobTest, APartOnARunningJobGoesOnItAndLeavesItOpen) {
    ASSERT_TRUE(Printer.BeginJob("Running"));
    PrintPart("Part");
    ASSERT_EQ(Printer.Jobs.size(), 1u);
    EXPECT_EQ(Printer.Jobs[0].Title, "Running");
    EXPECT_TRUE(Printer.Printing());
    EXPECT_EQ(Printer.Jobs[0].Pages[0].Calls.back().Text, "Part");
}

// A part cut short by an error, or by the user, never goes out in part, and is not told
// as a failure of the printer.
TEST_F(PrintJobTest, APartCutShortIsDropped) {
    EXPECT_EQ(platform_test::ThrownMessage([&] {
                  TPrintJob job(Printer, "The part", "Cut");
                  throw EInOutError("the canvas failed", 0);
              }),
              "the canvas failed");
    Printer.AbortAfterPage = 1;
    EXPECT_EQ(platform_test::ThrownMessage([&] {
                  TPrintJob job(Printer, "The part", "Aborted");
                  Printer.NewPage();
                  job.End();
              }),
              "");
    ASSERT_EQ(Printer.Jobs.size(), 2u);
    for (const auto& job : Printer.Jobs) {
        EXPECT_TRUE(job.Aborted) << job.Title;
        EXPECT_FALSE(job.Ended) << job.Title;
    }
    EXPECT_FALSE(Printer.Printing());
}

// The job reports what became of it and shows nothing: the program's print command
// tells the user.
TEST_F(PrintJobTest, AJobThatCannotBeginOrGoOutIsReportedWithWhatAndWhy) {
    platform_test::ExpectPrintFailuresTold(Printer, "The part", [&] { PrintPart("Failed"); });
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(PrintJobTest, AHeldPartIsReportedToTheRunningPrint) {
    platform_test::ExpectHeldJobTold(Printer, "The part", [&] { PrintPart("Held"); });
    EXPECT_TRUE(Prompts.Log.empty());
    // With no print running, nobody hears of it.
    Printer.HeldIn = kStopped;
    PrintPart("Alone");
    EXPECT_TRUE(Printer.Jobs.back().Held);
    EXPECT_TRUE(Prompts.Log.empty());
}

}  // namespace
}  // namespace platform
