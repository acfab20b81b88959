#pragma once
// The help window: the contents on the left, the page on the right.

#include <QWidget>

class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace lanyi {

class HelpIndex;

class TfrmHelp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHelp(const HelpIndex& index, QWidget* parent = nullptr);

    // Shows the topic ("库房管理\\单据操作.html"); an empty topic shows the
    // first page, an unknown one the first page with a note. False when the
    // topic is unknown.
    bool showTopic(const QString& topic);

    QTextBrowser* browser() const { return m_browser; }
    QTreeWidget* contents() const { return m_tree; }
    QString note() const;

private:
    void openItem(QTreeWidgetItem* item);

    const HelpIndex& m_index;
    QTreeWidget* m_tree;
    QTextBrowser* m_browser;
    QLabel* m_note;
};

// A help window of its own for when the main window's cannot serve: before
// the main window exists (the account-set manager) and over a modal dialog,
// which blocks every window but its own. Owned by the dialog on top, if any,
// so it can be read while that dialog is open. Returns the window shown.
TfrmHelp* showOwnHelpWindow(const QString& topic);

}  // namespace lanyi
