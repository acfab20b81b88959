#pragma once
// The stored layout of a grid, shared by every user of the account set:
// captions and visibility per field (表格显示), widths per grid (表格宽度),
// and the remembered place of picker windows (FormInfo).

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "framework/listmodel.h"

namespace lanyi {

class Database;

struct StoredColumn {
    int id = 0;  // 表格显示.ID
    QString field;
    QString caption;
    bool visible = true;
};

class GridColumnStore {
public:
    GridColumnStore(Database& db, QString gridName) : m_db(db), m_name(std::move(gridName)) {}
    const QString& gridName() const { return m_name; }

    QList<StoredColumn> load();
    // The layout to apply to a grid with these fields: the stored rows, or,
    // the first time, one new row per field (captioned with the field name,
    // "序号" for ID, all visible). Stored fields the grid no longer has are
    // skipped. Throws DbError when the first rows cannot be written.
    QList<ListColumn> layoutFor(const QList<ListColumn>& fields);
    // Changes one stored row. The ID row belongs to the system: refused with
    // "系统字段不允许修改！"; an empty caption with "显示名称不能为空！".
    void change(int rowID, const QString& caption, bool visible);

private:
    Database& m_db;
    QString m_name;
};

class GridWidthStore {
public:
    GridWidthStore(Database& db, QString gridName) : m_db(db), m_name(std::move(gridName)) {}
    // The stored widths when they were stored for this many columns and every
    // piece is a number; nothing otherwise (the grid keeps its own widths).
    std::optional<QList<int>> load(int columnCount);
    // Writes "30|120|80|"; errors are swallowed (a layout is not worth a message).
    void save(const QList<int>& widths);

    static QString encode(const QList<int>& widths);

private:
    Database& m_db;
    QString m_name;
};

class FormPlacementStore {
public:
    explicit FormPlacementStore(Database& db) : m_db(db) {}
    std::optional<QRect> load(const QString& formName);
    void save(const QString& formName, const QRect& geometry);  // errors swallowed

private:
    Database& m_db;
};

}  // namespace lanyi
