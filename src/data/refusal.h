#pragma once

#include <QString>
#include <stdexcept>

namespace lanyi {

// A business refusal: the operation was not done, and the text says why in
// the system's own words.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace lanyi
