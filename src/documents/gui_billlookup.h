#pragma once
// The look-up box of a document's header and of the line dialog: a line edit
// and a picker button, holding the ID of the record chosen. A typed text is
// looked up when the user leaves the box (Enter moves on, so it counts);
// a text that finds nothing says so, empties the box and keeps the focus
// there; F4 or a double click opens the picker. A loaded or picked record
// is never looked up again.

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/lookups.h"

namespace lanyi {

class TBillLookup : public QWidget {
    Q_OBJECT
public:
    using Finder = std::function<std::optional<Found>(const QString& text)>;
    using Picker = std::function<std::optional<Found>()>;

    TBillLookup(QWidget* parent, const QString& editName, const QString& buttonName, const QString& hint);

    void setFinder(Finder f) { m_finder = std::move(f); }
    void setPicker(Picker p) { m_picker = std::move(p); }
    void setNotFoundMessage(const QString& m) { m_notFound = m; }

    qint64 id() const { return m_id; }
    QString text() const { return edit->text(); }
    // True when the text was typed since the last choice and not yet looked up.
    bool pending() const { return m_edited; }
    void setChoice(qint64 id, const QString& name);
    void clearChoice();
    void setReadOnly(bool on);

    // Looks the typed text up; false when it finds nothing (the box is then emptied).
    bool lookUp();
    void pick();

    QLineEdit* edit;
    QToolButton* button;

signals:
    // A record was taken by a look-up or the picker; 0 when the box was emptied.
    void chosen(qint64 id);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void take(const Found& f);

    Finder m_finder;
    Picker m_picker;
    QString m_notFound;
    qint64 m_id = 0;
    bool m_edited = false;
    bool m_busy = false;  // a message box takes the focus while a look-up runs
};

}  // namespace lanyi
