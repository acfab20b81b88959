#pragma once
// What the period dialogs share while their work runs: the blue step line
// (lblHit) and the bar (ProgressBar1). The work runs on the GUI thread, so
// each step repaints the two at once, and the wait cursor shows meanwhile.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "framework/gui_keynav.h"
#include "period/golive.h"

namespace lanyi {

class Session;

// The blue label that names the step reached, and the 0–100 bar.
QLabel* newStepLabel(QWidget* parent);
QProgressBar* newStepBar(QWidget* parent);

// The right-aligned pair of buttons under a period dialog's texts, each
// given as its caption and object name.
void addButtonPair(QVBoxLayout* layout, QWidget* parent, QPushButton*& ok, const QString& okCaption,
                   const QString& okName, QPushButton*& cancel, const QString& cancelCaption,
                   const QString& cancelName);

// Runs the work with each reported step shown in `hit` and `bar`. A database
// error is shown as its message and gives `failure` (nothing leaves the
// handler), as does work that ended without an outcome of its own.
Outcome runShowingSteps(QLabel* hit, QProgressBar* bar, const QString& failure,
                        const std::function<Outcome(const Progress&)>& work);

// Base of the fixed dialogs that run one step of work on the books
// (month-end, its reversal, go-live, its cancellation, the initialisation):
// their texts in body(), then the step line, the bar and 确定&O / 取消&C
// (Button1, Button2; 取消 rejects).
class TfrmStepDialog : public TfrmBase {
    Q_OBJECT
public:
protected:
    TfrmStepDialog(Session& session, QWidget* parent, const QString& name, const QString& caption);
    QVBoxLayout* body() { return m_body; }
    // Adds the step line, the bar and the button row under the texts.
    void addStepRows();
    Outcome runSteps(const QString& failure, const std::function<Outcome(const Progress&)>& work) {
        return runShowingSteps(m_lblHit, m_ProgressBar1, failure, work);
    }

    Session& m_session;

private:
    QVBoxLayout* m_body;

protected:
    QLabel* m_lblHit = nullptr;
    QProgressBar* m_ProgressBar1 = nullptr;
    QPushButton* m_Button1 = nullptr;
    QPushButton* m_Button2 = nullptr;
};

}  // namespace lanyi
