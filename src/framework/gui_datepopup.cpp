/*
 * An application-wide key filter opens a date box's calendar from the keyboard. It watches F4 and
 * Alt+Down, finds the QDateTimeEdit the key is aimed at, and sends a synthetic mouse move and left
 * press to the box's drop-down arrow. installDatePopupKeys installs a single filter, parented to
 * the application.
 */
#include "framework/gui_datepopup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace lanyi {

namespace {

QDateTimeEdit* dateBoxOf(QObject* o) {
    // The key reaches the box or the line edit inside it.
    for (int depth = 0; o && depth < 2; ++depth, o = o->parent()) {
        if (auto* e = qobject_cast<QDateTimeEdit*>(o)) return e;
    }
    return nullptr;
}

// Qt opens the calendar only on a press of the box's arrow: that press is
// what the key gives it.
void openCalendar(QDateTimeEdit* box) {
    QStyleOptionComboBox combo;
    combo.initFrom(box);
    combo.editable = true;
    combo.subControls = QStyle::SC_ComboBoxArrow;
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, box);
    const QPointF at =
        arrow.isValid() ? QPointF(arrow.center()) : QPointF(box->width() - 4, box->height() / 2.0);
    // The move comes before the press, so the box sees the pointer over the arrow before the press
    // arrives.
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

}  // namespace

bool DatePopupKeys::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets every other event pass on unchanged.
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool opens = (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
                       (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
    if (!opens) return false;
    QDateTimeEdit* box = dateBoxOf(watched);
    // Boxes without a calendar popup, and disabled or read-only boxes, get the key as usual.
    if (!box || !box->calendarPopup() || !box->isEnabled() || box->isReadOnly()) return false;
    // While the calendar is already open the key is swallowed, so it does not also change the date
    // behind it.
    if (box->calendarWidget() && box->calendarWidget()->isVisible()) return true;
    openCalendar(box);
    return true;
}

void installDatePopupKeys(QApplication& app) {
    // The static pointer makes a second call a no-op. The application owns the filter.
    static DatePopupKeys* filter = nullptr;
    if (filter) return;
    filter = new DatePopupKeys(&app);
    app.installEventFilter(filter);
}

}  // namespace lanyi
