#pragma once
// Small pieces every window shares: the guarded run of a user's unit of work,
// the rounded title plate over a list or dialog and the band of buttons under
// a list's or a report's grid.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <functional>

namespace lanyi {

// Runs the work; a refusal shows its own text, a database error shows
// failurePrefix + the engine's message, a fault (the server cannot be reached,
// the books are busy) its own words (nothing reaches the event loop).
// True when the work ran through.
bool runGuarded(const std::function<void()>& work,
                const QString& failurePrefix = QStringLiteral("数据库操作出现错误："));

// Where a file dialog proposes to save `fileName`: the user's documents
// folder (home when there is none), never the program's working folder.
QString documentsFilePath(const QString& fileName);

// The size a top-level window asks for, but no larger than the screen it
// opens on leaves for it beside the task bar and under the title bar, so
// its buttons are never off the screen (1366×768 is the smallest we serve).
QSize sizeOnScreen(const QWidget* window, const QSize& wanted);

// The light-blue rounded plate that carries a window's title.
QLabel* makeTitlePlate(const QString& text, QWidget* parent);
// The band of buttons under the grid of a list or a report ("pnl3"). Its
// buttons come in the order added; the caller closes it with a stretch.
QFrame* makeButtonBand(QWidget* parent);
// A button of a band: at its end, or in front of `before`.
QPushButton* addBandButton(QFrame* band, const QString& caption, const QString& name, QWidget* before = nullptr);

}  // namespace lanyi
