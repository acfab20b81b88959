#pragma once
// The window of every stock report: the declaration's time controls and
// boxes over the report model's grid, "查询", drill-down to the detail or to
// the document, export and print. It opens empty and reads on "查询".

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <memory>

#include "framework/gui_gridtotals.h"
#include "framework/gui_keynav.h"
#include "reports/reportmodel.h"

namespace lanyi {

class TfrmReportChart;

class TfrmReport : public TfrmBase {
    Q_OBJECT
public:
    // Asks for an export file (tests replace the dialog): the path and the
    // filter's 1-based index, or an empty path.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested, int* filterIndex)>;
    static void setFileChooser(FileChooser chooser);

    TfrmReport(Session& session, const ReportDef& def, QWidget* parent = nullptr);
    ~TfrmReport() override;

    const ReportDef& def() const { return m_def; }
    ReportModel& model() { return *m_model; }

    // Sets the boxes and the time from the parameters and queries (a
    // drill-down re-targets an open window this way).
    void retarget(const ReportParams& params);
    // What the controls say now.
    ReportParams currentParams() const;
    void Query();
    void DrillDown();
    void Export();
    void Print();
    void SetupColumns();
    // "图表": the summary's figures as a chart in a window of its own.
    TfrmReportChart* ShowChart();
    int currentRow() const;
    // Lets the user select several rows; the rows selected (or the current one).
    void allowManyRows();
    QSet<int> selectedRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The parts of the window, top to bottom.
    QFrame* buildTitleBand();
    QFrame* buildQueryPanel();
    void buildGrid();
    QFrame* buildButtonBand();
    void connectButtons();

    void fitColumns();
    void showTotals();

    Session& m_session;
    const ReportDef& m_def;
    std::unique_ptr<ReportModel> m_model;
    // A drill-down's records: kept while the box still shows their name.
    QMap<QString, BoxValue> m_carried;
    QList<QComboBox*> m_boxes;  // in the declaration's order
    bool m_shown = false;

protected:
    QLabel* m_lblTitle;
    QFrame* m_pnl1;
    QSpinBox* m_edtYear = nullptr;
    QSpinBox* m_edtMonth = nullptr;
    QDateEdit* m_pdate1 = nullptr;
    QDateEdit* m_pdate2 = nullptr;
    QPushButton* m_SpeedButton1;
    QTableView* m_dbgrd1;
    TGridTotals* m_grdTotals;           // the 合计 row
    QPushButton* m_Button1 = nullptr;   // "明细&M" or "单据&B"
    QPushButton* m_btnChart = nullptr;  // summaries and the distribution
    // 物资短缺表: "生成采购单".
    QPushButton* m_btnReorder = nullptr;
    QPushButton* m_btnAsSave;
    QPushButton* m_btnColSet;
    QPushButton* m_btnPrint;
    QPushButton* m_btnHelp;
    QPushButton* m_btnexit;
};

// Opens the report's single window (or brings it to the front, re-targeted
// when parameters are given).
TfrmReport* openReport(Session& session, const ReportDef& def, const ReportParams* params = nullptr);

// Wires the stock report actions of the main window.
void registerReportActions();

}  // namespace lanyi
