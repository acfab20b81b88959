#pragma once
// The styles of 打印表: several per print category (a list's table name or a
// document's header table), each a template of ours in 文件. Templates are
// read into memory and written back to the row; no scratch file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "data/database.h"

namespace lanyi {

struct PrintStyle {
    int id = 0;
    QString category;
    QString name;
    bool system = false;
    bool fixedRows = false;
    int fixedRowCount = 0;
    bool hasDesign = false;  // 文件 holds something
};

// Categories whose templates serve any category that has none of its own.
inline const QString kGenericListCategory = QStringLiteral("通用列表");
inline const QString kGenericBillCategory = QStringLiteral("通用单据");
// The labels printed for products from the product list.
inline const QString kProductLabelCategory = QStringLiteral("货品标签");

class PrintStore {
public:
    explicit PrintStore(Database& db) : m_db(db) {}

    // In the order the table holds them (by ID).
    QList<PrintStyle> styles(const QString& category);
    std::optional<PrintStyle> style(int id);
    QByteArray design(int id);
    // False when the style is gone (another workstation deleted it).
    bool saveDesign(int id, const QByteArray& bytes);
    // The design of the category's first system style; empty when it has none.
    QByteArray systemDesign(const QString& category);
    int addStyle(const PrintStyle& s, const QByteArray& design);
    // False when the style is no longer there.
    bool updateStyle(const PrintStyle& s);
    void deleteStyle(int id);

    // A category without styles gets a copy of the generic system style (for
    // lists or documents) as its own system style, titled with the category;
    // product labels (in a set made before they existed) their own.
    // True when the category has styles afterwards.
    bool ensureStyles(const QString& category, bool document);

private:
    Database& m_db;
};

// The category a list prints under: its table's, or, when that has no styles
// and the view it is shown from has, the view's.
QString listPrintCategory(PrintStore& store, const QString& table, const QString& source);

// The rules of the style editor (TfrmPrintStyle): add, change, delete, save,
// cancel, exit, with the refusals for system styles. Questions and refusals go
// through the Messages interface.
class PrintStyleEditor {
public:
    enum State { Adding = 0, Changing = 1, Browsing = 2 };
    PrintStyleEditor(Database& db, QString category);

    void reload();
    const QList<PrintStyle>& rows() const { return m_rows; }
    int current() const { return m_current; }
    void setCurrent(int row);
    State state() const { return m_state; }
    bool editing() const { return m_state != Browsing; }

    // The edit buffer ("样式名称", "固定行打印", "固定行数").
    QString name;
    bool fixedRows = false;
    int fixedRowCount = 0;
    // The design a new style starts with; empty: the category's system design.
    QByteArray newDesign;

    void add();
    bool edit();
    bool remove();
    bool save();
    void cancel();
    // True when the window may close.
    bool exit();

private:
    void loadBuffer();
    Database& m_db;
    PrintStore m_store;
    QString m_category;
    QList<PrintStyle> m_rows;
    int m_current = -1;
    State m_state = Browsing;
};

}  // namespace lanyi
