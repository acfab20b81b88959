#pragma once
// How the logic asks the user something: the app shows message boxes, tests
// answer from a script.

#include <QString>

namespace lanyi {

class Messages {
public:
    virtual ~Messages() = default;
    // Box titled "提示" with OK.
    virtual void showInfo(const QString& text) = 0;
    // Box titled "确认" with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // The same question with 是 proposed (Enter answers Yes): for the answer
    // a user gives nearly every time.
    virtual bool askYesNoProposingYes(const QString& text) { return askYesNo(text); }
};

// The process-wide implementation; without one, ShowInfo writes to stderr
// and AskYesNo answers No.
void setMessages(Messages* messages);
Messages* messages();

void ShowInfo(const QString& text);
bool AskYesNo(const QString& text);
bool AskYesNoProposingYes(const QString& text);

}  // namespace lanyi
