/*
 * Builds the look-up box as a line edit with a picker button and resolves what the clerk types
 * through the finder set on it, or through the picker on F4, a double click or the button. A text
 * edited since the last choice is resolved once, when editing finishes. take records the found ID,
 * shows its name and emits chosen; a failed look-up clears ID and text, shows the not-found
 * message and emits chosen(0). m_busy stops the focus shifts caused by the message box or the
 * picker dialog from starting a second look-up.
 */
#include "documents/gui_billlookup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "data/messages.h"

namespace lanyi {

TBillLookup::TBillLookup(QWidget* parent, const QString& editName, const QString& buttonName,
                         const QString& hint)
    : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    edit = new QLineEdit(this);
    edit->setObjectName(editName);
    edit->setToolTip(hint + QStringLiteral("（F4 选择）"));
    button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("…"));
    button->setToolTip(hint);
    // Reached with F4 from the box: Enter walks the boxes, not their buttons.
    button->setFocusPolicy(Qt::NoFocus);
    h->addWidget(edit, 1);
    h->addWidget(button);
    // Focus given to the composite widget goes to the edit, so tab order and setFocus treat the
    // pair as one box.
    setFocusProxy(edit);
    // The filter catches F4 and double clicks on the edit; see eventFilter.
    edit->installEventFilter(this);
    // Only typing sets m_edited: setText from setChoice or take does not emit textEdited, so a
    // loaded or picked name is never looked up again.
    connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // editingFinished fires on Enter and on losing focus; with no edit since the last choice it
    // does nothing.
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        if (m_edited) lookUp();
    });
    connect(button, &QToolButton::clicked, this, &TBillLookup::pick);
}

// Shows a choice made elsewhere, such as one loaded with the bill, without emitting chosen and
// without leaving a look-up pending.
void TBillLookup::setChoice(qint64 id, const QString& name) {
    m_id = id;
    m_edited = false;
    edit->setText(name);
}

void TBillLookup::clearChoice() {
    setChoice(0, QString());
}

void TBillLookup::setReadOnly(bool on) {
    edit->setReadOnly(on);
    button->setEnabled(!on);
}

bool TBillLookup::lookUp() {
    // While a message box or the picker is up, a re-entered look-up does nothing and reports
    // false.
    if (m_busy) return false;
    m_edited = false;
    const QString t = edit->text().trimmed();
    // An emptied box drops the choice; chosen(0) is emitted only when there was one, so emptying
    // an already empty box signals nothing.
    if (t.isEmpty()) {
        const bool had = m_id != 0;
        m_id = 0;
        if (had) emit chosen(0);
        return true;
    }
    std::optional<Found> hit;
    if (m_finder) hit = m_finder(t);
    if (hit) {
        take(*hit);
        return true;
    }
    // m_busy is held while the box is cleared and the message shown, so events they cause cannot
    // re-enter the look-up.
    m_busy = true;
    m_id = 0;
    edit->clear();
    ShowInfo(m_notFound);
    m_busy = false;
    // Focus returns to the box so the clerk can type again before moving on.
    edit->setFocus();
    emit chosen(0);
    return false;
}

void TBillLookup::pick() {
    // A read-only box, or one with no picker, ignores F4, double click and the button.
    if (edit->isReadOnly() || !m_picker) return;
    m_busy = true;
    const std::optional<Found> f = m_picker();
    m_busy = false;
    // A cancelled picker (nullopt) leaves the previous choice and text as they were.
    if (f) take(*f);
    edit->setFocus();
}

void TBillLookup::take(const Found& f) {
    m_id = f.id;
    m_edited = false;
    edit->setText(f.name);
    emit chosen(f.id);
}

bool TBillLookup::eventFilter(QObject* o, QEvent* e) {
    // F4 and double click are consumed, so the edit neither handles the key nor selects a word.
    if (o == edit && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        pick();
        return true;
    }
    if (o == edit && e->type() == QEvent::MouseButtonDblClick) {
        pick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace lanyi
