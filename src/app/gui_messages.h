#pragma once

#include "data/messages.h"

namespace lanyi {

// Message boxes owned by the active window, with Chinese button texts.
class BoxMessages : public Messages {
public:
    void showInfo(const QString& text) override;
    bool askYesNo(const QString& text) override;
    bool askYesNoProposingYes(const QString& text) override;

private:
    bool ask(const QString& text, bool proposeYes);
};

}  // namespace lanyi
