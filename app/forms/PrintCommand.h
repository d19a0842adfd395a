#pragma once
// One print command: the parts the user asked for (listings, charts, settings grids)
// printed in order, and what became of them told in one box. A part that fails stops the
// print; its box gives the printer's reason and names the asked parts that were
// therefore not printed. The parts that a stopped queue holds are told with it, or in a
// box of their own when everything went out.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/PrintJob.h"

namespace app {

// A part that stops the print for a reason of its own, told in its own box (text and
// caption), to which the command adds the parts that were therefore not printed.
class EPrintStopped : public platform::Exception {
public:
    EPrintStopped(const std::string& text, std::string caption)
        : platform::Exception(text), Caption(std::move(caption)) {}
    std::string Caption;
};

class TPrintCommand : public platform::IPrintReport {
public:
    // A part in the order it prints: its name among the parts not printed ("the chart of
    // sequence 1"), and its print, which returns false when it stopped the print and has
    // told the user why itself.
    void Add(std::string name, std::function<bool()> print);
    // Prints the parts and tells what the user must know: an Error box for a part that
    // failed, else an Information box for the held parts; nothing when all printed.
    void Run();

    void Held(const std::string& part, const std::string& where) override;

private:
    struct TPart {
        std::string Name;
        std::function<bool()> Print;
    };
    std::vector<TPart> FParts;
    std::vector<std::string> FHeld;
    std::string FWhere;  // the last held part's: the queue's latest state
};

}  // namespace app
