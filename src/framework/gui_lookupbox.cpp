#include "framework/gui_lookupbox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "data/database.h"
#include "data/messages.h"

namespace lanyi {

TLookupBox::TLookupBox(QWidget* parent, const QString& editName, const QString& buttonName,
                       const QString& buttonHint)
    : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(editName);
    m_button = new QToolButton(this);
    m_button->setObjectName(buttonName);
    m_button->setText(QStringLiteral("…"));
    m_button->setToolTip(buttonHint);
    // The button is for the mouse: Enter and Tab walk the boxes, F4 or a
    // double click in the box opens the picker.
    m_button->setFocusPolicy(Qt::NoFocus);
    h->addWidget(m_edit, 1);
    h->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    // Only the user's typing (or pasting) makes the text a question.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { lookUp(); });
    connect(m_button, &QToolButton::clicked, this, &TLookupBox::pick);
    m_edit->setToolTip(buttonHint + QStringLiteral("（F4 选择）"));
}

void TLookupBox::setChoice(qint64 id, const QString& name) {
    m_id = id;
    m_edited = false;
    m_edit->setText(name);
}

void TLookupBox::clearChoice() {
    m_id.reset();
    m_edited = false;
    m_edit->clear();
}

void TLookupBox::setF4Picks(bool on) {
    m_f4Picks = on;
    m_edit->setToolTip(on ? m_button->toolTip() + QStringLiteral("（F4 选择）") : QString());
}

void TLookupBox::setReadOnly(bool on) {
    m_edit->setReadOnly(on);
    m_button->setEnabled(!on);
}

void TLookupBox::take(const Found& f) {
    setChoice(f.id, f.name);
    emit chosen(f.id);
}

bool TLookupBox::lookUp() {
    // While its message is up the box is still looking its text up.
    if (m_busy) return false;
    if (!m_edited || m_edit->isReadOnly()) return true;
    const QString t = m_edit->text().trimmed();
    if (t.isEmpty()) {
        // An emptied box holds nothing.
        const bool had = id() != 0;
        m_id.reset();
        m_edited = false;
        if (had) emit cleared();
        return true;
    }
    std::optional<Found> hit;
    try {
        if (m_finder) hit = m_finder(t);
    } catch (const DbError&) {
        hit.reset();  // a failed look-up finds nothing
    }
    if (hit) {
        take(*hit);
        return true;
    }
    m_id.reset();
    m_busy = true;
    if (!m_notFound.isEmpty()) ShowInfo(m_notFound);
    m_busy = false;
    if (m_clearWhenNotFound) {
        m_edit->clear();
        m_edited = false;
    } else {
        m_edit->selectAll();
    }
    m_edit->setFocus();
    emit cleared();
    return false;
}

void TLookupBox::pick() {
    if (!m_picker || m_edit->isReadOnly()) return;
    m_busy = true;
    std::optional<Found> f;
    try {
        f = m_picker();
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("数据库操作出现错误：%1").arg(e.message()));
    }
    m_busy = false;
    // First the focus, so that whoever hears of the choice may move it on.
    if (m_f4Picks) m_edit->setFocus();
    if (f) take(*f);
}

bool TLookupBox::eventFilter(QObject* o, QEvent* e) {
    if (m_f4Picks && o == m_edit && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        pick();
        return true;
    }
    if (o == m_edit && e->type() == QEvent::MouseButtonDblClick) {
        pick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace lanyi
