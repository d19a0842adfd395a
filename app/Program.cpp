#include "app/Program.h"

#include <signal.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ProgramUnits.h"
#include "app/forms/Fileprop.h"
#include "app/forms/FormParts.h"
#include "app/forms/Main.h"
#include "chart/qt/Graphdlg.h"
#include "platform/Help.h"
#include "platform/SignalPipe.h"
#include "platform/UnitTable.h"
#include "platform/UpdateScope.h"
#include "platform/Waiter.h"
#include "platform/qt/PagedPrintTarget.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtWaiter.h"

namespace app {

namespace {

// The frame while it runs. A display that goes away (the X server ended with the session,
// or with the program's process group) ends the process from inside Qt with exit(), past
// every destructor of the run.
TMainForm* gRunningFrame = nullptr;

void EndWithTheDisplay() {
    if (gRunningFrame) gRunningFrame->EndWithoutDisplay();
}

// The run itself; `ending` the signal that ended it, 0 when none did.
int Run(int argc, char* argv[], const std::function<void(TMainForm&)>& shown, int& ending) {
    // Caught before anything else: a signal during the start waits on the pipe until
    // the loop runs.
    platform::TSignalPipe endings({SIGTERM, SIGINT, SIGHUP});
    const platform::TUnitsRun units(ProgramUnits());
    QApplication application(argc, argv);
    if (!units.Started()) {
        std::fprintf(stderr, "%s\n", units.Error().c_str());
        QMessageBox::critical(nullptr, "Error", QString::fromStdString(units.Error()));
        return 1;
    }
    if (!endings.Error().empty()) std::fprintf(stderr, "%s\n", endings.Error().c_str());

    platform::TQtWaiter waiter;
    const platform::TWaiterScope waiterScope(waiter);
    platform::TQtPrompts prompts;
    const platform::TPromptsScope promptsScope(prompts);
    platform::TNullHelp help;
    const platform::THelpScope helpScope(help);

    std::vector<std::string> params;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) params.push_back(arguments[i].toStdString());
    TMainForm form(params, QCoreApplication::applicationFilePath().toStdString());
    [[maybe_unused]] static const int hooked = std::atexit(EndWithTheDisplay);
    gRunningFrame = &form;
    const platform::TScopeExit forget([] { gRunningFrame = nullptr; });
    prompts.SetPrintTarget(dynamic_cast<platform::TPagedPrintTarget*>(&form.PrintTarget()));
    // Made at start as the program always has; the commands make dialogs of their own.
    const TFileInfoDlg fileInfo;
    const chart::TGraphSetup graphSetup;

    QSocketNotifier notifier(endings.ReadFd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &form, [&] {
        // Further signals while the program ends change nothing.
        for (int signal = endings.Take(); signal != 0; signal = endings.Take())
            if (ending == 0) ending = signal;
        forms::Guarded([&] { form.EndWithoutQuestions(); });
    });

    form.show();
    if (shown) shown(form);
    return QApplication::exec();
}

}  // namespace

int RunProgram(int argc, char* argv[], const std::function<void(TMainForm&)>& shown) {
    int ending = 0;
    const int code = Run(argc, argv, shown, ending);
    // Everything is closed by now: the port given back, "halvo.ini" written.
    if (ending != 0) platform::TSignalPipe::RaiseDefault(ending);
    return code;
}

}  // namespace app
