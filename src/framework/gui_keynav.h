#pragma once
// The keyboard of every window: Enter moves to the next control in tab order
// (it is not passed on to the focused control), Esc closes the window.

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
    // A button with this property set to true is pressed by Enter when it has
    // the focus (the confirming 保存, 确定, 登录); Enter passes other buttons by.
    static constexpr const char* kEnterPresses = "lanyiEnterPresses";
    static void pressedByEnter(QAbstractButton* button) { button->setProperty(kEnterPresses, true); }
    // No button of the window reacts to Enter on its own.
    static void clearAutoDefaults(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

// Enter (either key) on `widget` runs `action` instead of moving on: a grid
// whose Enter opens its current row, as a double-click does.
void onEnter(QWidget* widget, std::function<void()> action);

// Base of the dialogs and windows: Enter as Tab, Esc closes, no auto-default
// buttons.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lanyi
