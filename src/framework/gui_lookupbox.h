#pragma once
// The look-up box of every dialog that names another record: a line edit and
// a picker button, holding the ID of the record chosen. The typed text is
// looked up only when the user edited it; a choice from the picker or a
// loaded record is never looked up again; a text that finds nothing clears
// the ID and says so, so a save can never store the record held before.
// The boxes are walked with Enter and Tab and picked with F4 or a double
// click; the picker button is for the mouse only.

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/lookups.h"

namespace lanyi {

class TLookupBox : public QWidget {
    Q_OBJECT
public:
    // The record a text names, or nothing.
    using Finder = std::function<std::optional<Found>(const QString& text)>;
    // Runs the picker; nothing when the user cancelled.
    using Picker = std::function<std::optional<Found>()>;

    // editName/buttonName: the object names of the edit and the button.
    TLookupBox(QWidget* parent, const QString& editName, const QString& buttonName,
               const QString& buttonHint);

    void setFinder(Finder f) { m_finder = std::move(f); }
    void setPicker(Picker p) { m_picker = std::move(p); }
    // Shown when a typed text finds nothing ("无此部门请检查输入！").
    void setNotFoundMessage(const QString& m) { m_notFound = m; }
    // After a failed look-up the box is emptied (otherwise the text stays selected).
    void setClearWhenNotFound(bool on) { m_clearWhenNotFound = on; }
    // F4 opens the picker, as a double click does (on unless turned off).
    // The focus is back in the box when the picker closes.
    void setF4Picks(bool on);

    // The chosen record's ID; nothing when the box holds none.
    std::optional<qint64> choice() const { return m_id; }
    qint64 id(qint64 none = 0) const { return m_id.value_or(none); }
    QString text() const { return m_edit->text(); }
    // True when the text was typed since the last choice and not yet looked up.
    bool pending() const { return m_edited; }
    // A record loaded from the database or kept from before: shown, not looked up.
    void setChoice(qint64 id, const QString& name);
    void clearChoice();
    void setReadOnly(bool on);

    // Looks the text up when it was edited since the last choice. False when
    // the text finds nothing (the ID is then cleared) or its message is still up.
    bool lookUp();
    // Opens the picker and takes what it returns.
    void pick();

    // Its parts: the box typed in and the picker's button.
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* pickButton() const { return m_button; }

signals:
    // A record was taken by a look-up or the picker (not by setChoice).
    void chosen(qint64 id);
    // A look-up left the box without a record: its text was emptied or found nothing.
    void cleared();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void take(const Found& f);

    QLineEdit* m_edit;
    QToolButton* m_button;
    Finder m_finder;
    Picker m_picker;
    QString m_notFound;
    bool m_clearWhenNotFound = false;
    bool m_f4Picks = true;
    std::optional<qint64> m_id;
    bool m_edited = false;
    bool m_busy = false;  // a message box takes the focus while a look-up runs
};

}  // namespace lanyi
