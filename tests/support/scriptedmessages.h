#pragma once
// Message boxes for tests: records every text and answers questions from a queue.

#include <QQueue>
#include <QStringList>
#include <initializer_list>

#include "data/messages.h"

namespace lanyi::test {

class ScriptedMessages : public Messages {
public:
    ScriptedMessages() : m_previous(messages()) { setMessages(this); }
    ~ScriptedMessages() override { setMessages(m_previous); }

    void showInfo(const QString& text) override { infos << text; }
    bool askYesNo(const QString& text) override {
        questions << text;
        return answers.isEmpty() ? false : answers.dequeue();
    }

    // The answers to the next questions, in order (replacing any left).
    void answerWith(std::initializer_list<bool> list) {
        answers.clear();
        for (bool a : list) answers.enqueue(a);
    }

    QStringList infos;
    QStringList questions;
    QQueue<bool> answers;

private:
    Messages* m_previous;
};

}  // namespace lanyi::test
