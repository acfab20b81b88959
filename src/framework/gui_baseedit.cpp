/*
 * Builds the modal add/change dialog around a body widget that a subclass fills. start() enters
 * the mode given at construction, puts the focus in an input and takes a snapshot of what the
 * controls show. save() runs commitTyping, then CheckData, then SaveData (the subclass's
 * statements and the log entry in one transaction), then finishSave, which either closes or clears
 * the dialog for another record. reject() compares the controls with the snapshot before asking
 * whether to close.
 */
#include "framework/gui_baseedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "data/database.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "framework/gui_lookupbox.h"
#include "framework/listmodel.h"

namespace lanyi {

TfrmBaseEdit::TfrmBaseEdit(QWidget* parent, Session* session, ListModel* dataSet, int row, qint64 recordID,
                           const QString& title, EditMode mode, const QString& tableName)
    : TfrmBase(parent),
      m_session(session),
      m_dataSet(dataSet),
      m_row(row),
      m_recordID(recordID),
      m_title(title),
      m_tableName(tableName),
      m_pendingMode(mode) {
    setWindowTitle(title);
    setModal(true);
    // Fixed-size dialog with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("TfrmBaseEdit { background: #eaeaea; }"));
    setObjectName(QStringLiteral("frmBaseEdit"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 8, 8);
    auto* top = new QHBoxLayout;
    top->addStretch();
    // The title plate stays empty until SetMode puts 新增 or 修改 before the title.
    m_lblTitle = makeTitlePlate(QString(), this);
    top->addWidget(m_lblTitle);
    v->addLayout(top);
    m_body = new QWidget(this);
    v->addWidget(m_body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_Button1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    // Enter presses 保存 through KeyNavigator.
    KeyNavigator::pressedByEnter(m_Button1);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_Button2->setObjectName(QStringLiteral("Button2"));
    for (auto* b : {m_Button1, m_Button2}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(m_Button1, &QPushButton::clicked, this, &TfrmBaseEdit::save);
    // Cancel goes through the overridden reject, so unsaved typing is asked about first.
    connect(m_Button2, &QPushButton::clicked, this, &TfrmBaseEdit::reject);
}

// Must be called once the subclass is fully built: SetMode calls the virtuals ClearForNew and
// LoadRecord, which would still dispatch to the base versions during the base constructor.
void TfrmBaseEdit::start() {
    // m_mode is still empty, so SetMode's early return cannot skip this first entry.
    SetMode(m_pendingMode);
    focusAnInput();
    // The snapshot is taken after the record is loaded, so the loaded values count as unchanged.
    markUnchanged();
}

namespace {

// A control a clerk types or chooses in: not a button, not a box only shown.
bool isInput(QWidget* w, QWidget* body) {
    // The control must lie in the body, take Tab focus, be enabled and be visible within this
    // window.
    if (!w || !body->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
        !w->isVisibleTo(body->window()))
        return false;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
    return true;
}

}  // namespace

void TfrmBaseEdit::focusAnInput() {
    QWidget* last = nullptr;
    QWidget* first = nullptr;
    // Walks the whole focus chain once, from the widget after the dialog back round to the dialog
    // itself.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // last ends as the last tab-focusable widget of the body in chain order; first is the
        // first one that isInput accepts.
        if (!m_body->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        last = w;
        if (!first && isInput(w, m_body)) first = w;
    }
    if (last) {
        // Places 保存 and then 取消 right after the last box, so Tab from the last box reaches the
        // buttons.
        setTabOrder(last, m_Button1);
        setTabOrder(m_Button1, m_Button2);
    }
    // Typing starts in a box, never on a button: a figure typed must land somewhere.
    QWidget* f = focusWidget();
    while (f && f->focusProxy()) f = f->focusProxy();
    // The focus moves only when it is not already in an input, so a box chosen by FocusFirst keeps
    // it.
    if (first && !isInput(f, m_body)) first->setFocus();
}

QStringList TfrmBaseEdit::controlState() const {
    QStringList state;
    // The two snapshots are compared position by position, so each control contributes at most one
    // text, in findChildren order.
    const auto controls = m_body->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // Controls belonging to another window (such as a popup parented inside the body) are left
        // out.
        if (w->window() != this) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            state << e->text();
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            state << s->text();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            state << c->currentText();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
            state << QString::number(b->isChecked());
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            state << t->toPlainText();
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            state << t->toPlainText();
        }
    }
    return state;
}

void TfrmBaseEdit::markUnchanged() {
    m_unchanged = controlState();
}

bool TfrmBaseEdit::unchanged() const {
    return controlState() == m_unchanged;
}

void TfrmBaseEdit::SetMode(EditMode mode) {
    // Entering the current mode again does nothing: no reload, no focus move.
    if (mode == m_mode) return;
    m_mode = mode;
    if (mode == EditMode::Add) {
        m_lblTitle->setText(QStringLiteral("新增") + m_title);
        ClearForNew();
    } else if (mode == EditMode::Change) {
        m_lblTitle->setText(QStringLiteral("修改") + m_title);
        LoadRecord();
    }
    FocusFirst();
}

QVariant TfrmBaseEdit::fieldValue(const QString& field) const {
    // Without a list, or with row -1 for an empty list, the value is an invalid QVariant.
    return m_dataSet && m_row >= 0 ? m_dataSet->value(m_row, field) : QVariant();
}

bool TfrmBaseEdit::SaveData() {
    // The record goes where its list reads from (a catalog list has no session).
    if (!m_dataSet && !m_session) return false;
    // The list's database wins; the session's database is used only when there is no list.
    Database& db = m_dataSet ? m_dataSet->database() : m_session->db();
    try {
        Transaction t(db);
        // The statements are built inside the transaction, so BuildStatements can read what this
        // save sees.
        for (const SqlStatement& s : BuildStatements(db)) {
            // A record deleted on another workstation meanwhile is not saved "successfully".
            if (db.execute(s.sql, s.binds) == 0 && m_mode == EditMode::Change) return false;
        }
        // The entry goes with the record, when both live in the account set.
        if (m_session && &db == &m_session->db()) writeLogEntry(db, saveLogEntry());
        t.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

const AuditEntry* TfrmBaseEdit::saveLogEntry() {
    if (!m_session) return nullptr;
    // The entry is kept in m_saveLog so that the returned pointer stays valid until the next call.
    m_saveLog = auditEntry(
        *m_session, m_lblTitle->text(),
        m_mode == EditMode::Change ? QStringLiteral("修改并保存记录") : QStringLiteral("新增并保存记录"));
    m_saveLogged = true;
    return &*m_saveLog;
}

bool TfrmBaseEdit::commitTyping() {
    // A line edit finishes its editing when it loses the focus (a look-up
    // runs then); a spin box takes its text as its value.
    if (QWidget* f = QApplication::focusWidget(); f && f->window() == this && qobject_cast<QLineEdit*>(f)) {
        f->clearFocus();
        if (!QApplication::focusWidget()) f->setFocus(Qt::OtherFocusReason);
    }
    const auto spins = findChildren<QAbstractSpinBox*>();
    for (QAbstractSpinBox* s : spins) {
        // interpretText makes the spin box's value match the text typed into it.
        if (s->window() == this) s->interpretText();
    }
    const auto lookups = findChildren<TLookupBox*>();
    for (TLookupBox* b : lookups) {
        // The first look-up that refuses stops the save, and later boxes are not tried.
        if (b->window() == this && b->pending() && !b->lookUp()) return false;
    }
    return true;
}

void TfrmBaseEdit::save() {
    // Reset so that a flag left by an earlier save cannot suppress this save's entry.
    m_saveLogged = false;
    if (!commitTyping()) return;
    // True means stop; the subclass has already told the user why.
    if (CheckData()) return;
    // Cleared before SaveData so that only a refusal from this attempt is shown.
    m_saveRefusal.clear();
    if (!SaveData()) {
        ShowInfo(m_saveRefusal.isEmpty() ? QStringLiteral("保存出现错误!") : m_saveRefusal);
        return;
    }
    finishSave();
}

void TfrmBaseEdit::finishSave() {
    AfterSave();
    // Every saved record has its entry, however the dialog goes on; one the
    // write did not take in is written now.
    const bool logged = std::exchange(m_saveLogged, false);
    if (!logged && m_session) {
        m_session->log(m_lblTitle->text(), m_mode == EditMode::Change ? QStringLiteral("修改并保存记录")
                                                                      : QStringLiteral("新增并保存记录"));
    }
    // A change closes after one save. An add asks whether to go on; yes clears the controls and
    // takes a new snapshot, so Esc does not ask about the record just saved.
    if (m_mode == EditMode::Change) {
        ShowInfo(QStringLiteral("保存成功！"));
        // With the mode at Done, any later reject closes without the question.
        m_mode = EditMode::Done;
        accept();
        return;
    }
    if (AskYesNo(QStringLiteral("保存成功是否继续新增！"))) {
        ClearForNew();
        FocusFirst();
        markUnchanged();
        return;
    }
    m_mode = EditMode::Done;
    accept();
}

void TfrmBaseEdit::reject() {
    // Nothing typed, nothing to lose: the dialog closes without a question.
    if (m_mode != EditMode::Done && !unchanged() && !AskBeforeClosing(QStringLiteral("确定要取消编辑吗？")))
        return;
    TfrmBase::reject();
}

}  // namespace lanyi
