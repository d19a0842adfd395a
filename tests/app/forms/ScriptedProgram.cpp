// The program as a real process, run by a script for the tests that end it from outside.
// Usage: Trevolan.scripted STEPS [program arguments]; STEPS joins with "," any of
// "options" (the wait time set to 1230 ms in the options dialog, OK), "read" (a new
// document reads the device) and "write" (the active document's parameter set 1 written
// into the device's set 2, confirmed). It prints "BUSY" once a reading or write runs,
// then, when the steps are over, the active document's log as "LOG " lines and "IDLE".
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/forms/Child.h"
#include "app/forms/Main.h"

namespace {

using app::TChildForm;
using app::TMainForm;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// What the next modal dialog is to answer, once it shows.
void Answer(const std::function<void(QWidget&)>& answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->deleteLater();
            timer->stop();
            answer(*modal);
        }
    });
    timer->start(5);
}

void Click(QWidget& dialog, const char* name) {
    if (auto* button = dialog.findChild<QPushButton*>(name)) button->click();
}

// Says "BUSY" the first time the window's transfer runs.
void WatchBusy(TChildForm& child) {
    auto* timer = new QTimer(&child);
    QObject::connect(timer, &QTimer::timeout, [timer, &child] {
        if (!child.Busy()) return;
        timer->stop();
        Say("BUSY");
    });
    timer->start(5);
}

void Run(TMainForm& form, const std::string& step) {
    if (step == "options") {
        Answer([](QWidget& dialog) {
            dialog.findChild<QSpinBox*>("tbTimeOut")->setValue(1230);
            Click(dialog, "OKBtn");
        });
        form.CommSetupClick();
        return;
    }
    if (step == "read") form.MF_NewClick();
    TChildForm* child = form.ActiveChild();
    if (!child) {
        Say("NO DOCUMENT");
        return;
    }
    child->findChild<QTabWidget*>("Notebook1")->setCurrentIndex(2);
    WatchBusy(*child);
    if (step == "read") {
        child->findChild<QPushButton*>("Btn1")->click();
    } else if (step == "write") {
        auto* outline = child->findChild<QTreeWidget*>("cmdOutline");
        const auto items =
            outline->findItems("Save settings - parset 1 to 2", Qt::MatchExactly | Qt::MatchRecursive);
        if (items.size() != 1) return Say("NO COMMAND");
        outline->setCurrentItem(items[0]);
        Answer([](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box)) message->button(QMessageBox::Yes)->click();
        });
        child->findChild<QPushButton*>("Btn2")->click();
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string steps = argc > 1 ? argv[1] : "";
    std::vector<char*> args{argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    return app::RunProgram(static_cast<int>(args.size() - 1), args.data(), [steps](TMainForm& form) {
        // After the command line's documents, which are opened in the loop too.
        QTimer::singleShot(0, &form, [&form, steps] {
            for (size_t at = 0; at <= steps.size();) {
                const size_t end = std::min(steps.find(',', at), steps.size());
                Run(form, steps.substr(at, end - at));
                at = end + 1;
            }
            if (TChildForm* child = form.ActiveChild()) {
                const QStringList lines =
                    child->findChild<QPlainTextEdit*>("MemoMessage")->toPlainText().split('\n');
                for (const QString& line : lines) Say("LOG " + line.toStdString());
            }
            Say("IDLE");
        });
    });
}
