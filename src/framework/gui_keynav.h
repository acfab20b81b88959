#pragma once
// The keyboard of every window, also of one shown as a tab of the main
// window: Enter moves to the next control in tab order (it is not passed on
// to the focused control), Enter on a focused push button presses it, Esc
// closes the window; in a tab window Tab walks the window's own controls.

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QObject>
#include <QPushButton>
#include <functional>

namespace lanyi {

// The right-aligned "确定(&O)" / "取消(&C)" pair under a dialog's fields.
void addOkCancelRow(QBoxLayout* layout, QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

class KeyNavigator : public QObject {
    Q_OBJECT
public:
    // Installs itself on the window and on every child widget made later.
    explicit KeyNavigator(QWidget* window);
    // A widget with this property set to true keeps its Enter key (multi-line
    // editors keep it anyway): grids that edit in place, for example.
    static constexpr const char* kKeepEnter = "lanyiKeepEnter";
    // Enter presses a focused push button, whatever it does: the clerk who
    // walked to 取消 by Enter means 取消. A tool button is pressed only with
    // this property set to true; Enter passes other tool buttons by.
    static constexpr const char* kEnterPresses = "lanyiEnterPresses";
    static void pressedByEnter(QAbstractButton* button) { button->setProperty(kEnterPresses, true); }
    // No button of the window reacts to Enter on its own.
    static void clearAutoDefaults(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the focus to the next (or previous) control of the window.
    bool step(bool forward);
    QWidget* m_window;
};

// The question before a window closes with unsaved input. The box that
// loses its focus to the question does not act on that (a half-typed code
// is not looked up and refused in a second box behind the question).
bool AskBeforeClosing(const QString& text);

// Enter (either key) on `widget` runs `action` instead of moving on: a grid
// whose Enter opens its current row, as a double-click does.
void onEnter(QWidget* widget, std::function<void()> action);

// Base of the dialogs and windows: Enter as Tab, Esc closes, no auto-default
// buttons.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Closing gives the keyboard back to the window it was opened over: a
    // window manager may activate another window, and the clerk's next key
    // would go nowhere.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lanyi
