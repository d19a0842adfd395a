#pragma once
// One part of a print (a listing, a chart, a settings grid) is one job, and the job
// reports what became of it: it did not get out (EPrintJobFailed, with the printer's
// reason), or it got out and waits in a stopped queue (told to the running print's
// report). The words the user reads and the boxes that show them are the program's.
#include <string>

#include "platform/Exception.h"
#include "platform/PrintTarget.h"
#include "platform/ServiceScope.h"

namespace platform {

// A part's job could not begin or did not get out; nothing of it went out. The message
// is the printer's reason.
class EPrintJobFailed : public EInOutError {
public:
    EPrintJobFailed(std::string part, const std::string& reason);
    // The part as its printer names it ("The listing").
    std::string Part;
    // Why, as the printer says it (IPrintTarget::LastError).
    std::string Reason() const { return Message(); }
};

// The job of one part. It begins on the printer unless a job runs already (the part then
// goes on that job, which is left open for whoever began it); one begun here and not
// ended when the scope ends is dropped, so a part cut short is never sent on in part.
class TPrintJob {
public:
    // part names the part in what the job reports ("The listing"). A job that cannot begin
    // raises EPrintJobFailed.
    TPrintJob(IPrintTarget& printer, std::string part, const std::string& title);
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    // Ends a job begun here; nothing when the user aborted it. A job that did not get out
    // raises EPrintJobFailed; one that a stopped queue holds is reported as held.
    void End();

private:
    IPrintTarget& FPrinter;
    std::string FPart;
    bool FBegan = false;
};

// Who hears of the parts that got out and wait in a stopped queue: the print that runs.
class IPrintReport {
public:
    virtual ~IPrintReport() = default;
    // The part went out and waits in where ("the queue Q, which is stopped (...)").
    virtual void Held(const std::string& part, const std::string& where) = 0;
};

// Without a print running, nobody hears of it: every print of the program runs as one.
struct TNoPrintReport {
    static IPrintReport& Get();
};
using TPrintReportService = TProcessService<IPrintReport, TNoPrintReport>;
using TPrintReportScope = TPrintReportService::TScope;

}  // namespace platform
