/*
 * Routes the free functions to the one process-wide Messages object given to setMessages. With
 * none set, information goes to stderr and every question answers false.
 */
#include "data/messages.h"

#include <QTextStream>

namespace lanyi {

namespace {
Messages* g_messages = nullptr;
}

void setMessages(Messages* m) { g_messages = m; }
Messages* messages() { return g_messages; }

void ShowInfo(const QString& text) {
    if (g_messages) {
        g_messages->showInfo(text);
        return;
    }
    QTextStream(stderr) << text << Qt::endl;
}

bool AskYesNo(const QString& text) { return g_messages ? g_messages->askYesNo(text) : false; }

bool AskYesNoProposingYes(const QString& text) {
    return g_messages ? g_messages->askYesNoProposingYes(text) : false;
}

}  // namespace lanyi
