/*
 * Wraps one print part in a job: only a job begun here (FBegan) is closed by End, which reports a
 * held queue to the running print, or aborted by the destructor if End never ran.
 */
#include "platform/PrintJob.h"

#include <utility>

namespace platform {

namespace {

class TNobodyHears : public IPrintReport {
public:
    void Held(const std::string&, const std::string&) override {}
};

}  // namespace

EPrintJobFailed::EPrintJobFailed(std::string part, const std::string& reason)
    : EInOutError(reason, 0), Part(std::move(part)) {}

TPrintJob::TPrintJob(IPrintTarget& printer, std::string part, const std::string& title)
    : FPrinter(printer), FPart(std::move(part)) {
    // A job already runs, begun elsewhere: the part joins it and FBegan stays false, so this
    // object never ends or aborts it.
    if (FPrinter.Printing()) return;
    if (!FPrinter.BeginJob(title)) throw EPrintJobFailed(FPart, FPrinter.LastError());
    FBegan = true;
}

TPrintJob::~TPrintJob() {
    if (FBegan && FPrinter.Printing()) FPrinter.Abort();
}

void TPrintJob::End() {
    if (!FBegan || !FPrinter.Printing()) return;
    // Cleared before EndJob so that, if EndJob throws, the destructor does not abort a job whose
    // end was already tried.
    FBegan = false;
    if (!FPrinter.EndJob()) throw EPrintJobFailed(FPart, FPrinter.LastError());
    const std::string where = FPrinter.LastJobHeld();
    if (!where.empty()) TPrintReportService::Current().Held(FPart, where);
}

IPrintReport& TNoPrintReport::Get() {
    static TNobodyHears nobody;
    return nobody;
}

}  // namespace platform
