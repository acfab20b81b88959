#include "framework/gui_keynav.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "data/messages.h"

namespace lanyi {

void addOkCancelRow(QBoxLayout* layout, QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("确定(&O)"), parent);
    cancel = new QPushButton(QStringLiteral("取消(&C)"), parent);
    KeyNavigator::pressedByEnter(ok);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

KeyNavigator::KeyNavigator(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) w->installEventFilter(this);
}

void KeyNavigator::clearAutoDefaults(QWidget* window) {
    const auto buttons = window->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// A text editor whose Tab types a tab, a grid edited in place whose Tab
// goes to the next cell.
static bool keepsTab(QWidget* w) {
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->tabChangesFocus();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return !t->tabChangesFocus();
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            return v->tabKeyNavigation() && v->editTriggers() != QAbstractItemView::NoEditTriggers;
    }
    return false;
}

static bool keepsEnter(QObject* o) {
    for (QObject* p = o; p; p = p->parent()) {
        if (p->property(KeyNavigator::kKeepEnter).toBool()) return true;
        if (p->isWidgetType() && static_cast<QWidget*>(p)->isWindow()) break;
    }
    return qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o) ||
           (o->parent() &&
            (qobject_cast<QTextEdit*>(o->parent()) || qobject_cast<QPlainTextEdit*>(o->parent())));
}

// Inside the navigator's window: the window itself and its own controls, not
// a dialog or popup opened over it.
static bool within(QWidget* window, QWidget* w) {
    return w && (w == window || window->isAncestorOf(w)) && w->window() == window->window();
}

bool KeyNavigator::step(bool forward) {
    QWidget* f = QApplication::focusWidget();
    if (!f || !within(m_window, f)) return false;
    // A child that hands its focus back (the line edit of an editable combo
    // box) is part of the focused control.
    auto handsBackTo = [](QWidget* w, QWidget* target) {
        for (QWidget* p = w->focusProxy(); p; p = p->focusProxy()) {
            if (p == target) return true;
        }
        return false;
    };
    // The tab order of the window, the same path the Tab key takes; a window
    // shown as a tab of the main window keeps the walk to its own controls.
    QWidget* next = forward ? f->nextInFocusChain() : f->previousInFocusChain();
    while (next && next != f &&
           (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(m_window) || !next->isEnabled() ||
            !within(m_window, next) || handsBackTo(next, f) || (!forward && handsBackTo(f, next))))
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    if (!next) return false;
    // Moved by the keyboard: the new control shows its focus frame.
    m_window->setAttribute(Qt::WA_KeyboardFocusChange);
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool KeyNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        auto* ce = static_cast<QChildEvent*>(event);
        if (ce->child()->isWidgetType()) {
            ce->child()->installEventFilter(this);
            const auto grand = ce->child()->findChildren<QWidget*>();
            for (QWidget* w : grand) w->installEventFilter(this);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // A popup (open combo list, menu) or a dialog opened over the window has
    // a window of its own: leave its keys alone. A window shown as a tab of
    // the main window is not a window of its own, and its keys are its own.
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (w && !within(m_window, w)) return false;
    // Tab in a tab window walks its own controls, not the whole main window.
    if (!m_window->isWindow() && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
        !keepsTab(QApplication::focusWidget())) {
        const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
        if ((ke->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) return step(!back);
    }
    const bool plain = ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::KeypadModifier;
    if (!plain) return false;
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        if (keepsEnter(watched)) return false;
        // Enter on a focused push button presses it (a check box or a tool
        // button is passed by unless it says otherwise).
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            button && within(m_window, button) && button->isEnabled() &&
            (qobject_cast<QPushButton*>(button) || button->property(kEnterPresses).toBool())) {
            button->click();
            return true;
        }
        step(true);
        return true;
    }
    if (ke->key() == Qt::Key_Escape) {
        if (auto* d = qobject_cast<QDialog*>(m_window); d && d->isWindow()) {
            d->reject();
        } else {
            // A tab window closes as its 退出 does.
            m_window->close();
        }
        return true;
    }
    return false;
}

TfrmBase::TfrmBase(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    new KeyNavigator(this);
}

void TfrmBase::done(int result) {
    const bool active = isWindow() && isActiveWindow();
    QDialog::done(result);
    QWidget* under = parentWidget() ? parentWidget()->window() : nullptr;
    if (active && under && under->isVisible() && !isVisible()) under->activateWindow();
}

void TfrmBase::showEvent(QShowEvent* event) {
    KeyNavigator::clearAutoDefaults(this);
    QDialog::showEvent(event);
}

namespace {

class EnterAction : public QObject {
public:
    EnterAction(QWidget* widget, std::function<void()> action)
        : QObject(widget), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

}  // namespace

bool AskBeforeClosing(const QString& text) {
    const QSignalBlocker quiet(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    return AskYesNo(text);
}

void onEnter(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new EnterAction(widget, std::move(action)));
}

}  // namespace lanyi
