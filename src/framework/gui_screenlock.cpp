/*
 * Shows a full-screen modal lock window that ends only when ScreenLock accepts the password, and
 * locks the screen after idle minutes. LockScreen hides the visible top-level windows that are not
 * dialogs, runs TfrmSysLock's modal loop, then shows again those that still exist; g_locked makes
 * a second request during a lock return at once. TIdleLock watches every event of the application
 * to stamp the last input, and its 15-second timer asks idleLockDue whether the idle span has
 * reached the minutes. reject, done and closeEvent all defer to ScreenLock::locked(), so the
 * dialog ends only once the lock no longer reports locked.
 */
#include "framework/gui_screenlock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"

namespace lanyi {

TfrmSysLock::TfrmSysLock(const Session& session, QWidget* parent)
    : TfrmBase(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_lock(session) {
    setObjectName(QStringLiteral("frmSysLock"));
    setWindowTitle(QStringLiteral("系统锁定"));
    setModal(true);
    setTag(9999);
    // The whole screen is covered; the small panel in the middle takes the password.
    setStyleSheet(
        QStringLiteral("#frmSysLock { background: #23415a; }"
                       "#pnlLock { background: #eaeaea; border: 1px solid #10202c; }"));
    // Rows and columns 0 and 2 take all the stretch, so the panel in cell (1,1) stays centred at
    // any screen size.
    auto* outer = new QGridLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlLock"));
    panel->setMinimumSize(308, 111);
    outer->addWidget(panel, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(20, 14, 20, 16);
    v->setSpacing(8);
    m_Label2 = new QLabel(m_lock.lockText(), panel);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    QFont big = m_Label2->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_Label2->setFont(big);
    m_Label1 = new QLabel(QStringLiteral("解除锁定需要输入登录密码"), panel);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Edit1 = new QLineEdit(panel);
    m_Edit1->setObjectName(QStringLiteral("Edit1"));
    m_Edit1->setEchoMode(QLineEdit::Password);
    // Without this KeyNavigator would turn Enter into a focus step, and returnPressed would never
    // reach tryUnlock.
    m_Edit1->setProperty(KeyNavigator::kKeepEnter, true);
    v->addWidget(m_Label2);
    v->addWidget(m_Label1);
    v->addWidget(m_Edit1);
    connect(m_Edit1, &QLineEdit::returnPressed, this, &TfrmSysLock::tryUnlock);
    m_Edit1->setFocus();
}

void TfrmSysLock::setTag(int tag) {
    setProperty("tag", tag);
}

void TfrmSysLock::tryUnlock() {
    // accept() goes through done(), which passes only because the lock no longer reports locked.
    if (m_lock.unlock(m_Edit1->text())) {
        setTag(0);
        accept();
        return;
    }
    ShowInfo(QStringLiteral("密码不正确！"));
    // The wrong password stays selected, so the next typing replaces it.
    m_Edit1->selectAll();
    m_Edit1->setFocus();
}

void TfrmSysLock::closeEvent(QCloseEvent* e) {
    if (m_lock.locked()) {
        e->ignore();
        return;
    }
    TfrmBase::closeEvent(e);
}

void TfrmSysLock::reject() {
    // Esc and the window manager's close key leave the lock as it is.
    if (!m_lock.locked()) TfrmBase::reject();
}

// accept() and reject() both end in done(), so this is the last gate against leaving the dialog
// while locked.
void TfrmSysLock::done(int r) {
    if (!m_lock.locked()) TfrmBase::done(r);
}

namespace {
bool g_locked = false;
}  // namespace

bool screenLocked() {
    return g_locked;
}

void LockScreen(const Session& session) {
    if (g_locked) return;
    g_locked = true;
    // QPointer turns null for a window deleted while the lock is up, so the loop below skips it.
    QList<QPointer<QWidget>> hidden;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<QDialog*>(w)) {
            hidden << w;
            w->hide();
        }
    }
    {
        // The block ends the dialog's life before the windows come back.
        TfrmSysLock lock(session);
        lock.setWindowState(Qt::WindowFullScreen);
        lock.exec();
    }
    g_locked = false;
    for (const QPointer<QWidget>& w : hidden) {
        if (w) w->show();
    }
}

// ---- Idle lock ----

TIdleLock::TIdleLock(SessionFn session, MinutesFn minutes, QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_minutes(std::move(minutes)) {
    m_elapsed.start();
    // m_elapsed is started first because now() reads it when no test clock is set.
    m_lastInput = now();
    qApp->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, &TIdleLock::check);
    m_timer.start(kCheckIntervalMs);
}

// The last input is re-stamped on the new clock; a span across the two clocks would mean nothing.
void TIdleLock::setClock(ClockFn clock) {
    m_clock = std::move(clock);
    m_lastInput = now();
}

qint64 TIdleLock::now() const {
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

bool TIdleLock::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            m_lastInput = now();
            break;
        default:
            break;
    }
    // Input is only noted, never consumed: every event goes on to its target.
    return QObject::eventFilter(o, e);
}

void TIdleLock::check() {
    if (screenLocked()) return;
    const Session* session = m_session ? m_session() : nullptr;
    if (!session || !session->loggedIn()) return;
    int minutes = 0;
    try {
        minutes = m_minutes ? m_minutes() : 0;
    } catch (const std::exception&) {
        return;  // the books cannot be read just now: try at the next check
    }
    // With now() at 400000 and the last input at 100000, idleLockDue gets a span of 300000 ms and
    // the minutes.
    if (!idleLockDue(now() - m_lastInput, minutes)) return;
    LockScreen(*session);
    // LockScreen returns only after the unlock; without the new stamp the idle span would still be
    // old and the next check would lock again.
    m_lastInput = now();
}

}  // namespace lanyi
