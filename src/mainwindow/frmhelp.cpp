/*
 * Builds the help window from a HelpIndex: a contents tree whose page items carry their topic
 * under kTopicRole, a browser that shows the page, and a note bar above both that appears only
 * when a requested topic is missing. Clicking or activating an item goes through openItem to
 * showTopic, which resolves the topic, loads its URL and selects the matching tree item.
 * showOwnHelpWindow keeps one such window in a static guarded pointer and rebuilds it whenever the
 * modal widget on top has changed.
 */
#include "mainwindow/frmhelp.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mainwindow/helpindex.h"

namespace lanyi {

namespace {
// Item data role that holds a page's topic. Section headings get none, so openItem ignores them.
constexpr int kTopicRole = Qt::UserRole + 1;
}

TfrmHelp::TfrmHelp(const HelpIndex& index, QWidget* parent) : QWidget(parent, Qt::Window), m_index(index) {
    setWindowTitle(QStringLiteral("帮助 - ") + index.title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_note = new QLabel(this);
    m_note->setStyleSheet(
        QStringLiteral("QLabel { background: #fff4d6; border: 1px solid #e5c46b; padding: 4px; }"));
    m_note->hide();
    layout->addWidget(m_note);
    auto* split = new QSplitter(this);
    m_tree = new QTreeWidget(split);
    m_tree->setHeaderLabel(QStringLiteral("目录"));
    m_tree->header()->hide();
    // The home page is a top-level item of its own, above the sections, so showTopic's fallback
    // has a tree item to select.
    auto* home = new QTreeWidgetItem(m_tree, {index.home().title});
    home->setData(0, kTopicRole, index.home().topic);
    for (const HelpSection& s : index.sections()) {
        auto* sec = new QTreeWidgetItem(m_tree, {s.title});
        for (const HelpPage& p : s.pages) {
            auto* item = new QTreeWidgetItem(sec, {p.title});
            item->setData(0, kTopicRole, p.topic);
        }
    }
    m_tree->expandAll();
    m_browser = new QTextBrowser(split);
    m_browser->setOpenExternalLinks(true);
    split->addWidget(m_tree);
    split->addWidget(m_browser);
    // Extra width goes to the browser, which starts at 600 pixels beside a 200-pixel tree.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 600});
    layout->addWidget(split);
    resize(860, 600);
    connect(m_tree, &QTreeWidget::itemActivated, this, &TfrmHelp::openItem);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TfrmHelp::openItem);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
}

void TfrmHelp::openItem(QTreeWidgetItem* item) {
    const QString topic = item->data(0, kTopicRole).toString();
    if (!topic.isEmpty()) showTopic(topic);
}

QString TfrmHelp::note() const {
    // Empty while the bar is hidden, so a note from an earlier miss is not reported after a topic
    // is found.
    return m_note->isHidden() ? QString() : m_note->text();
}

bool TfrmHelp::showTopic(const QString& topic) {
    const auto page = m_index.find(topic);
    // An unknown topic, and the empty one, fall back to the index's home page.
    const HelpPage shown = page ? *page : m_index.home();
    if (page) {
        m_note->clear();
        m_note->hide();
    } else {
        m_note->setText(QStringLiteral("没有找到帮助主题“%1”，请从目录中选择。").arg(topic));
        m_note->show();
    }
    m_browser->setSource(m_index.url(shown));
    // Selects the first item whose topic equals the page shown. Headings hold an empty topic and
    // match nothing here.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kTopicRole).toString() == shown.topic) {
            m_tree->setCurrentItem(*it);
            break;
        }
    }
    return bool(page);
}

TfrmHelp* showOwnHelpWindow(const QString& topic) {
    // There is one window per process. The QPointer turns null once the window, deleted on close,
    // is gone.
    static QPointer<TfrmHelp> window;
    QWidget* owner = QApplication::activeModalWidget();
    // A window owned by another modal dialog, or by none, is closed and a new one is made under
    // the current owner, so the dialog now on top does not block it.
    if (window && window->parentWidget() != owner) window->close();
    if (!window || window->parentWidget() != owner) {
        window = new TfrmHelp(HelpIndex::builtIn(), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(900, 620);
    }
    window->showTopic(topic);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace lanyi
