/*
 * Prints the queued parts in order and then tells the user, in at most one box, what became of
 * them. Held parts are collected through Held while the parts print. A thrown failure is turned
 * into error text, with the names of the parts after the failing one that were not printed and any
 * held parts added to it. Held parts alone give an Information box. Both lists are emptied after
 * every Run.
 */
#include "app/forms/PrintCommand.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "platform/Prompts.h"

namespace app {

namespace {

// "a", "a and b", "a, b and c".
std::string Enumeration(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // ", " goes between names and " and " before the last: {"a","b","c"} gives "a, b and c".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string NotPrintedEither(const std::vector<std::string>& names) {
    return "The print stopped there: " + Enumeration(names) + (names.size() == 1 ? " was" : " were") +
           " not printed either.";
}

// The part's own name when one is held, else their number.
std::string HeldText(const std::vector<std::string>& parts, const std::string& where) {
    if (parts.size() == 1)
        return parts[0] + " was sent to " + where + ": it prints when the queue is started again";
    // With three held parts this reads "3 print jobs were sent to …".
    return std::to_string(parts.size()) + " print jobs were sent to " + where +
           ": they print when the queue is started again";
}

}  // namespace

void TPrintCommand::Add(std::string name, std::function<bool()> print) {
    FParts.push_back({std::move(name), std::move(print)});
}

void TPrintCommand::Held(const std::string& part, const std::string& where) {
    FHeld.push_back(part);
    FWhere = where;
}

void TPrintCommand::Run() {
    std::optional<std::string> failure;
    std::string caption = "Error";
    std::vector<std::string> notPrinted;
    {
        const platform::TPrintReportScope report(*this);
        std::size_t i = 0;
        try {
            for (; i < FParts.size(); ++i)
                if (!FParts[i].Print()) break;
        } catch (const EPrintStopped& e) {
            failure = e.Message();
            caption = e.Caption;
        } catch (const platform::EPrintJobFailed& e) {
            failure = e.Part + " could not be printed: " + e.Reason();
        } catch (const platform::Exception& e) {
            failure = e.Message();
        }
        // i is the failing part's index; only the parts after it are listed, because the failure
        // text names the part itself. With 4 parts and a failure at i = 1, parts 2 and 3 are
        // listed.
        if (failure)
            for (std::size_t rest = i + 1; rest < FParts.size(); ++rest)
                notPrinted.push_back(FParts[rest].Name);
    }
    const std::string held = FHeld.empty() ? std::string() : HeldText(FHeld, FWhere);
    // Cleared so that the next Run starts with no parts left from this one.
    FParts.clear();
    FHeld.clear();
    if (failure) {
        std::string text = *failure;
        if (!notPrinted.empty()) text += "\n" + NotPrintedEither(notPrinted);
        if (!held.empty()) text += "\n" + held;
        platform::Prompts().MessageBox(text, caption, platform::mbOK);
    } else if (!held.empty()) {
        platform::Prompts().MessageDlg(held, platform::TMsgDlgType::Information, platform::mbOK);
    }
}

}  // namespace app
