#pragma once
// The preview of laid-out pages, with its own print command (printer dialog),
// PDF export, page navigation and zoom.

#include <QDialog>

#include "printing/printengine.h"

class QLabel;
class QComboBox;
class QScrollArea;
class QPushButton;

class QSpinBox;

namespace lanyi {

class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    TfrmPrintPreview(PrintDocument doc, QString title, QWidget* parent = nullptr);
    int page() const { return m_page; }  // 0-based
    void showPage(int page);
    // Writes the whole document; false (and a message) when it cannot.
    bool exportPdf(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void printWithDialog();
    void render();

    PrintDocument m_doc;
    QString m_title;
    int m_page = 0;
    QLabel* m_image;
    QLabel* m_pageLabel;
    QComboBox* m_zoom;
    QScrollArea* m_scroll;
    QPushButton* m_first;
    QPushButton* m_prev;
    QPushButton* m_next;
    QPushButton* m_last;
    QSpinBox* m_pageBox;
};

}  // namespace lanyi
