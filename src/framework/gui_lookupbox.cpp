#include "framework/gui_lookupbox.h"

#include <QEvent>
#include <QHBoxLayout>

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
    button->setFocusPolicy(Qt::TabFocus);
    h->addWidget(edit, 1);
    h->addWidget(button);
    setFocusProxy(edit);
    edit->installEventFilter(this);
    // Only the user's typing (or pasting) makes the text a question.
    connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(edit, &QLineEdit::editingFinished, this, [this] { lookUp(); });
    connect(button, &QToolButton::clicked, this, &TLookupBox::pick);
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

void TLookupBox::setReadOnly(bool on) {
    edit->setReadOnly(on);
    button->setEnabled(!on);
}

void TLookupBox::take(const Found& f) {
    setChoice(f.id, f.name);
    emit chosen(f.id);
}

bool TLookupBox::lookUp() {
    if (!m_edited || m_busy || edit->isReadOnly()) return true;
    const QString t = edit->text().trimmed();
    if (t.isEmpty()) {
        // An emptied box holds nothing.
        m_id.reset();
        m_edited = false;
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
    if (f) take(*f);
}

bool TLookupBox::eventFilter(QObject* o, QEvent* e) {
    if (o == edit && e->type() == QEvent::MouseButtonDblClick) {
        pick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace lanyi
