#pragma once
// Driving a document window as a clerk does: the focus where it is, keys and
// accelerators, Chinese text as an input method delivers it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include "documents/frmbasebill.h"
#include "documents/frmeditinvoke.h"
#include "support/modal.h"
#include "support/widgets.h"

namespace lanyi::test {

// A dialog opened from inside a click becomes the active window.
inline void activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}

// An accelerator, pressed where the focus is; a button's accelerator clicks
// it a moment later, as it shows itself pressed: wait for that click.
inline void altKey(QWidget* window, Qt::Key key) {
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f && f->window() == window ? f : window, key, Qt::AltModifier);
    QPointer<QWidget> w(window);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!w) return true;
        const auto buttons = w->findChildren<QAbstractButton*>();
        return std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isDown(); });
    }));
}

// Chinese comes from an input method, not from key presses.
inline void typeInto(QWidget* f, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(f)) {
        e->insert(text);
    } else if (auto* c = qobject_cast<QComboBox*>(f); c && c->isEditable()) {
        c->lineEdit()->insert(text);
    } else {
        QTest::keyClicks(f, text);
    }
}

inline void typeHere(const QString& text) {
    ASSERT_TRUE(focused());
    typeInto(focused(), text);
}

inline void enterHere() {
    ASSERT_TRUE(focused());
    QTest::keyClick(focused(), Qt::Key_Return);
}

// One line in the line dialog: product, Enter, quantity, Enter, price (null:
// keep the proposal), Enter, then "加入(&A)".
inline void typeLine(TfrmEditInvoke* line, const QString& product, const QString& qty, const QString& price) {
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(line, "edtNumber"));
    typeInto(child<QLineEdit>(line, "edtNumber"), product);
    QTest::keyClick(child<QLineEdit>(line, "edtNumber"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(line, "edtSL"));
    QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_A, Qt::ControlModifier);
    typeInto(child<QLineEdit>(line, "edtSL"), qty);
    QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_Return);
    if (child<QLineEdit>(line, "edtDJ")->isReadOnly()) {
        EXPECT_EQ(QApplication::focusWidget(),
                  child<QLineEdit>(line, "edtMemo"));  // a fixed price is passed by
    } else {
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(line, "edtDJ"));
        if (!price.isNull()) {
            QTest::keyClick(child<QLineEdit>(line, "edtDJ"), Qt::Key_A, Qt::ControlModifier);
            typeInto(child<QLineEdit>(line, "edtDJ"), price);
        }
        QTest::keyClick(child<QLineEdit>(line, "edtDJ"), Qt::Key_Return);
    }
    altKey(line, Qt::Key_A);
}

// The line dialog that the next key opens from the document window `bill`:
// `fill` runs in it once it is the active window.
inline void whenLineDialog(QWidget* bill, std::function<void(TfrmEditInvoke*)> fill) {
    whenModal(
        [fill = std::move(fill)](QDialog* d) {
            auto* line = qobject_cast<TfrmEditInvoke*>(d);
            ASSERT_TRUE(line);
            activate(line);
            fill(line);
        },
        bill);
}

// Enter in the bill's line grid opens the line dialog; body drives it until
// it closes, and the bill is the active window again.
inline void inLineDialog(TfrmBaseBill* bill, const std::function<void(TfrmEditInvoke*)>& body) {
    child<QTableView>(bill, "dbgrd1")->setFocus();
    bool opened = false;
    whenLineDialog(bill, [&](TfrmEditInvoke* line) {
        opened = true;
        body(line);
    });
    QTest::keyClick(child<QTableView>(bill, "dbgrd1"), Qt::Key_Return);
    EXPECT_TRUE(opened);
    activate(bill);
}

}  // namespace lanyi::test
