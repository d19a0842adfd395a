// A print command on the recording printer: its parts print in order through their jobs,
// and what became of them is told in one box.
#include "app/forms/PrintCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/PrintJob.h"
#include "platform/PrintTarget.h"
#include "platform/Prompts.h"
#include "tests/support/PrintFailures.h"

namespace app::test {
namespace {

constexpr const char* kStopped = "the queue Q, which is stopped (out of toner)";

// How one part of the command goes.
enum class TWay { Prints, Held, CannotBegin, Refused, StopsItself, Throws };

class PrintCommandTest : public testing::Test {
protected:
    // A part printed as the document's parts are: one job named what, one page.
    std::function<bool()> Part(const std::string& what, TWay way) {
        return [this, what, way] {
            if (way == TWay::StopsItself) return false;
            Printer.HeldIn = way == TWay::Held ? kStopped : "";
            Printer.CanBegin = way != TWay::CannotBegin;
            Printer.CanEnd = way != TWay::Refused;
            platform::TPrintJob job(Printer, what, what);
            if (way == TWay::Throws) throw platform::EInOutError("the canvas failed", 0);
            Printer.Canvas()->TextOut(0, 0, what);
            job.End();
            return true;
        };
    }

    platform::TRecordingPrintTarget Printer;
    platform::TRecordingPrompts Prompts;
    platform::TPromptsScope PromptsScope{Prompts};
};

// Four parts of two sequences; the box says what the user must know of them, and only
// that, in one box.
TEST_F(PrintCommandTest, WhatBecameOfThePartsIsToldInOneBox) {
    struct TRow {
        const char* What;
        std::vector<TWay> Ways;  // of the listing and chart of sequence 1, then of sequence 2
        const char* Text;        // of the one box; nullptr for none
        platform::TMsgDlgType Type;
        size_t Printed;  // parts whose job ended
    };
    using enum TWay;
    const auto info = platform::TMsgDlgType::Information;
    const auto error = platform::TMsgDlgType::Error;
    const TRow rows[] = {
        {"all printed", {Prints, Prints, Prints, Prints}, nullptr, info, 4},
        {"one held",
         {Prints, Held, Prints, Prints},
         "The chart was sent to the queue Q, which is stopped (out of toner): it prints when the queue is "
         "started again",
         info,
         4},
        {"three held",
         {Held, Prints, Held, Held},
         "3 print jobs were sent to the queue Q, which is stopped (out of toner): they print when the queue "
         "is started again",
         info,
         4},
        {"the first cannot begin",
         {CannotBegin, Prints, Prints, Prints},
         "The listing could not be printed: the printer refused the job\nThe print stopped there: the chart "
         "of "
         "sequence 1, the listing of sequence 2 and the chart of sequence 2 were not printed either.",
         error,
         0},
        {"the third is refused",
         {Prints, Prints, Refused, Prints},
         "The listing could not be printed: the printer refused the job\nThe print stopped there: the chart "
         "of "
         "sequence 2 was not printed either.",
         error,
         2},
        {"the last is refused after a held one",
         {Held, Prints, Prints, Refused},
         "The chart could not be printed: the printer refused the job\nThe listing was sent to the queue Q, "
         "which is stopped (out of toner): it prints when the queue is started again",
         error,
         3},
        {"another failure",
         {Prints, Prints, Throws, Prints},
         "the canvas failed\nThe print stopped there: the chart of sequence 2 was not printed either.",
         error,
         2},
        {"a part that told its own", {Prints, StopsItself, Prints, Prints}, nullptr, info, 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        Printer.Jobs.clear();
        Prompts.Log.clear();
        TPrintCommand command;
        const char* const names[] = {"the listing of sequence 1", "the chart of sequence 1",
                                     "the listing of sequence 2", "the chart of sequence 2"};
        for (size_t i = 0; i < 4; ++i)
            command.Add(names[i], Part(i % 2 ? "The chart" : "The listing", row.Ways[i]));
        command.Run();
        size_t printed = 0;
        for (const auto& job : Printer.Jobs) printed += job.Ended;
        EXPECT_EQ(printed, row.Printed);
        EXPECT_FALSE(Printer.Printing());
        if (!row.Text) {
            EXPECT_TRUE(Prompts.Log.empty());
            continue;
        }
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text, row.Text);
        if (row.Type == error)
            EXPECT_EQ(Prompts.Log[0].Caption, "Error");
        else
            EXPECT_EQ(Prompts.Log[0].Type, row.Type);
    }
    // Once the command is over it hears of nothing more.
    Prompts.Log.clear();
    Part("The listing", Held)();
    EXPECT_TRUE(Prompts.Log.empty());
}

}  // namespace
}  // namespace app::test
