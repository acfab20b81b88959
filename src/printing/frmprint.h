#pragma once
// The print window of every list and document, and the two entry points the
// list and document windows call:
//   PrintDataSets: prints through a style of 打印表 chosen in TfrmPrint.
//   PrintGrid:     prints a grid as it stands (visible columns, captions,
//                  widths, the list's title), previewed with its print command.

#include <QAbstractItemModel>
#include <functional>
#include <memory>

#include "framework/gui_keynav.h"
#include "printing/printsession.h"
#include "printing/systemtemplates.h"

class QComboBox;
class QRadioButton;
class QPushButton;

namespace lanyi {

// Where "开始打印" sends the pages: the default printer, every page, one copy,
// collated, no dialog. Tests replace it. True when printed.
using PrintSink = std::function<bool(const PrintDocument& doc, const QString& title)>;
void setPrintSink(PrintSink sink);  // empty: the default printer again
bool printToDefaultPrinter(const PrintDocument& doc, const QString& title);

// What the print window does with the chosen template.
enum class PrintRun { Print = 1, Preview = 2, Design = 3 };

class TfrmPrint : public TfrmBase {
    Q_OBJECT
public:
    TfrmPrint(Database& connection, PrintRequest request, QWidget* parent = nullptr);
    ~TfrmPrint() override;

    void LoadStyles();
    // False when the template could not be read ("获取报表出现错误！") or
    // the work failed.
    bool Run(PrintRun kind);
    void EditStyles();
    PrintSession& session() { return *m_session; }

    // The windows this one opens modally, so that tests can drive them.
    static void setDialogHook(std::function<void(QDialog*)> hook);

private:
    Database& m_db;
    std::unique_ptr<PrintSession> m_session;

    QComboBox* m_cbbStyle;
    QRadioButton* m_rb1;
    QRadioButton* m_rb2;
    QPushButton* m_btnPrint;
    QPushButton* m_btnPrintview;
    QPushButton* m_btnExport;
    QPushButton* m_btnDesigen;
    QPushButton* m_btnExit;
    QPushButton* m_btnGrid;  // "按表格打印": only when the caller offers its grid
};

// Prints the master (and detail) data through the category's styles.
// session: the account set and who prints; category: the list's table name or the
// document's header table; var1…var4: the caller's texts; values: further
// named variables the templates may ask for.
void PrintDataSets(Session& session, const QString& category, const PrintDataSet& master,
                   const PrintDataSet* detail = nullptr, const QString& var1 = {}, const QString& var2 = {},
                   const QString& var3 = {}, const QString& var4 = {}, PrintValueCallback values = {},
                   QWidget* parent = nullptr, std::function<void(QWidget*)> printGrid = {});

// The grid as it stands: visible columns (field, caption, width in pixels) and
// its rows, under the list's title.
void PrintGrid(const PrintIdentity& who, const QString& title, const QList<GridColumn>& columns,
               const PrintDataSet& rows, QWidget* parent = nullptr);
void PrintGrid(const PrintIdentity& who, const QString& title, const QList<GridColumn>& columns,
               const QAbstractItemModel* model, QWidget* parent = nullptr);

}  // namespace lanyi
