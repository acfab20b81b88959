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
    edit = new QLineEdit(this);
    edit->setObjectName(editName);
    button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("…"));
    button->setToolTip(buttonHint);
    // The button is for the mouse: Enter and Tab walk the boxes, F4 or a
    // double click in the box opens the picker.
    button->setFocusPolicy(Qt::NoFocus);
    h->addWidget(edit, 1);
    h->addWidget(button);
    setFocusProxy(edit);
    edit->installEventFilter(this);
    // Only the user's typing (or pasting) makes the text a question.
    connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(edit, &QLineEdit::editingFinished, this, [this] { lookUp(); });
    connect(button, &QToolButton::clicked, this, &TLookupBox::pick);
    edit->setToolTip(buttonHint + QStringLiteral("（F4 选择）"));
}

void TLookupBox::setChoice(qint64 id, const QString& name) {
    m_id = id;
    m_edited = false;
    edit->setText(name);
}

void TLookupBox::clearChoice() {
    m_id.reset();
    m_edited = false;
    edit->clear();
}

void TLookupBox::setF4Picks(bool on) {
    m_f4Picks = on;
    edit->setToolTip(on ? button->toolTip() + QStringLiteral("（F4 选择）") : QString());
}

void TLookupBox::setReadOnly(bool on) {
    edit->setReadOnly(on);
    button->setEnabled(!on);
}

void TLookupBox::take(const Found& f) {
    setChoice(f.id, f.name);
    emit chosen(f.id);
}

bool TLookupBox::lookUp() {
    // While its message is up the box is still looking its text up.
    if (m_busy) return false;
    if (!m_edited || edit->isReadOnly()) return true;
    const QString t = edit->text().trimmed();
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
        edit->clear();
        m_edited = false;
    } else {
        edit->selectAll();
    }
    edit->setFocus();
    emit cleared();
    return false;
}

void TLookupBox::pick() {
    if (!m_picker || edit->isReadOnly()) return;
    m_busy = true;
    std::optional<Found> f;
    try {
        f = m_picker();
    } catch (const DbError& e) {
        ShowInfo(QStringLiteral("数据库操作出现错误：%1").arg(e.message()));
    }
    m_busy = false;
    // First the focus, so that whoever hears of the choice may move it on.
    if (m_f4Picks) edit->setFocus();
    if (f) take(*f);
}

bool TLookupBox::eventFilter(QObject* o, QEvent* e) {
    if (m_f4Picks && o == edit && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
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
