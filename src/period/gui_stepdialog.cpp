/*
 * Provides the shared parts of step dialogs: a blue step label and a 0–100 bar with fixed object
 * names, a right-aligned pair of buttons, and runShowingSteps. runShowingSteps turns the label and
 * bar into a Progress and runs the work under runGuarded with a wait cursor. TfrmStepDialog sets
 * up a modal fixed-size dialog with a body layout. addStepRows appends the label, the bar and the
 * buttons to that layout.
 */
#include "period/gui_stepdialog.h"

#include <QApplication>
#include <QHBoxLayout>

#include "framework/gui_common.h"

namespace lanyi {

namespace {

// The wait cursor for the length of the work; gone again before a database
// error's message shows.
struct WaitCursor {
    // The cursor is restored in the destructor, so it comes back however the work ends.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QLabel* newStepLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lblHit"));
    l->setStyleSheet(QStringLiteral("QLabel { color: #0000c0; }"));
    return l;
}

QProgressBar* newStepBar(QWidget* parent) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QStringLiteral("ProgressBar1"));
    // The range matches the 0–100 percentages that Progress callers pass.
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

void addButtonPair(QVBoxLayout* layout, QWidget* parent, QPushButton*& ok, const QString& okCaption,
                   const QString& okName, QPushButton*& cancel, const QString& cancelCaption,
                   const QString& cancelName) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(okCaption, parent);
    ok->setObjectName(okName);
    cancel = new QPushButton(cancelCaption, parent);
    cancel->setObjectName(cancelName);
    for (QPushButton* b : {ok, cancel}) {
        b->setMinimumSize(80, 26);
        row->addWidget(b);
    }
    layout->addLayout(row);
}

Outcome runShowingSteps(QLabel* hit, QProgressBar* bar, const QString& failure,
                        const std::function<Outcome(const Progress&)>& work) {
    // repaint paints at once. The work runs on the calling thread without returning to the event
    // loop, so update() would show nothing until it finished.
    const Progress show = [hit, bar](const QString& step, int percent) {
        hit->setText(step);
        if (percent >= 0) bar->setValue(percent);
        hit->repaint();
        bar->repaint();
    };
    // o starts as the refusal built from failure, and that is what is returned when work never
    // assigns it.
    Outcome o = Outcome::refused(failure);
    runGuarded([&] {
        WaitCursor wait;
        o = work(show);
    });
    return o;
}

TfrmStepDialog::TfrmStepDialog(Session& session, QWidget* parent, const QString& name, const QString& caption)
    : TfrmBase(parent), m_session(session) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    m_body = new QVBoxLayout(this);
    // Same margins as TfrmYearEnd, which lays out its own body instead.
    m_body->setContentsMargins(16, 12, 16, 12);
}

// Only Button2 is connected here, to reject. Button1 is left for the dialog that uses these rows.
void TfrmStepDialog::addStepRows() {
    m_lblHit = newStepLabel(this);
    m_ProgressBar1 = newStepBar(this);
    m_body->addWidget(m_lblHit);
    m_body->addWidget(m_ProgressBar1);
    addButtonPair(m_body, this, m_Button1, QStringLiteral("确定&O"), QStringLiteral("Button1"), m_Button2,
                  QStringLiteral("取消&C"), QStringLiteral("Button2"));
    connect(m_Button2, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace lanyi
