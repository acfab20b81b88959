/*
 * Implements Messages with modal QMessageBox dialogs: an info box with one OK button, and yes/no
 * questions whose default is No or, on request, Yes. Each box is owned by the window that was
 * active when it was asked, and that window gets the keyboard back when the box closes.
 */
#include "app/gui_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace lanyi {

namespace {

// The window the box was asked over has the keyboard again when it closes.
void giveKeysBack(QWidget* owner) {
    if (owner && owner->isVisible()) owner->activateWindow();
}

}  // namespace

void BoxMessages::showInfo(const QString& text) {
    // A QPointer becomes null if the owner is destroyed while the box runs, so giveKeysBack then
    // skips it.
    QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::NoButton, owner);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    giveKeysBack(owner);
}

bool BoxMessages::askYesNo(const QString& text) {
    return ask(text, false);
}

bool BoxMessages::askYesNoProposingYes(const QString& text) {
    return ask(text, true);
}

bool BoxMessages::ask(const QString& text, bool proposeYes) {
    QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), text, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(proposeYes ? yes : no);
    box.exec();
    giveKeysBack(owner);
    // Any way of closing other than the Yes button counts as No.
    return box.clickedButton() == yes;
}

}  // namespace lanyi
