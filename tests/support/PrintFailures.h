#pragma once
// The two ways a print job fails on the recording printer, for the tests of everything
// that prints: it cannot begin, or the printer does not take it at its end; and the job
// that gets out but waits in a stopped queue. A part reports them; the print command
// tells them (app/forms/PrintCommand).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/PrintJob.h"
#include "platform/PrintTarget.h"
#include "platform/Prompts.h"
#include "tests/support/Thrown.h"

namespace platform_test {

struct TPrintFailure {
    std::string Part, Reason;
    bool operator==(const TPrintFailure&) const = default;
};

inline void PrintTo(const TPrintFailure& failure, std::ostream* os) {
    *os << failure.Part << " / " << failure.Reason;
}

// The part and the reason of the failed job print raised; nothing when it raised none.
inline std::optional<TPrintFailure> ThrownPrintFailure(const std::function<void()>& print) {
    try {
        print();
    } catch (const platform::EPrintJobFailed& e) {
        return TPrintFailure{e.Part, e.Reason()};
    }
    return std::nullopt;
}

// Hears the parts reported held while it is installed.
class TRecordingPrintReport : public platform::IPrintReport {
public:
    void Held(const std::string& part, const std::string& where) override {
        Reports.emplace_back(part, where);
    }
    std::vector<std::pair<std::string, std::string>> Reports;

private:
    platform::TPrintReportScope FScope{*this};
};

// print, run once for each way, must raise the failure of the part what with the
// printer's reason, and leave no job ended or open.
inline void ExpectPrintFailuresTold(platform::TRecordingPrintTarget& printer, const std::string& what,
                                    const std::function<void()>& print) {
    struct TRow {
        const char* Way;
        bool CanBegin, CanEnd;
        size_t Jobs;
    };
    const TRow rows[] = {{"cannot begin", false, true, 0}, {"refused at its end", true, false, 1}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Way);
        printer.Jobs.clear();
        printer.CanBegin = row.CanBegin;
        printer.CanEnd = row.CanEnd;
        EXPECT_EQ(ThrownPrintFailure(print), (TPrintFailure{what, printer.FailReason}));
        EXPECT_FALSE(printer.Printing());
        ASSERT_EQ(printer.Jobs.size(), row.Jobs);
        for (const auto& job : printer.Jobs) EXPECT_FALSE(job.Ended);
    }
    printer.CanBegin = printer.CanEnd = true;
}

// print, on a printer whose queue holds the job, must end it and report once that the
// part what waits there.
inline void ExpectHeldJobTold(platform::TRecordingPrintTarget& printer, const std::string& what,
                              const std::function<void()>& print) {
    TRecordingPrintReport report;
    printer.Jobs.clear();
    printer.HeldIn = "the queue Q, which is stopped (Paused)";
    EXPECT_EQ(ThrownPrintFailure(print), std::nullopt);
    printer.HeldIn.clear();
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_TRUE(printer.Jobs[0].Ended);
    EXPECT_TRUE(printer.Jobs[0].Held);
    EXPECT_EQ(
        report.Reports,
        (std::vector<std::pair<std::string, std::string>>{{what, "the queue Q, which is stopped (Paused)"}}));
}

}  // namespace platform_test
