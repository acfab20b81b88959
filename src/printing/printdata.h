#pragma once
// The data a template prints: a master data set (a list's rows or a document's
// header) and an optional detail data set (the document's lines), read by
// field name. Adapters for query results, item models and plain row lists.

#include <QAbstractItemModel>
#include <algorithm>
#include <QList>
#include <QPointer>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace lanyi {

class PrintDataSet {
public:
    virtual ~PrintDataSet() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Field names compare case-insensitively (PostgreSQL folds ASCII names).
    virtual QVariant value(int row, const QString& field) const = 0;
    // The record the list or grid stands on ("仅打印一笔"); -1 when none.
    virtual int currentRow() const { return rowCount() > 0 ? 0 : -1; }
    bool hasField(const QString& field) const;
};

// Rows as read by Database::rows.
class RecordDataSet : public PrintDataSet {
public:
    explicit RecordDataSet(QList<QSqlRecord> rows, int current = 0, QStringList fields = {});
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, const QString& field) const override;
    int currentRow() const override { return m_rows.isEmpty() ? -1 : std::clamp(m_current, 0, rowCount() - 1); }
    void setCurrentRow(int row) { m_current = row; }

private:
    QList<QSqlRecord> m_rows;
    QStringList m_fields;
    int m_current;
};

// Plain rows with their field names.
class RowListDataSet : public PrintDataSet {
public:
    RowListDataSet(QStringList fields, QList<QVariantList> rows, int current = 0);
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, const QString& field) const override;
    int currentRow() const override { return m_rows.isEmpty() ? -1 : std::clamp(m_current, 0, rowCount() - 1); }
    void setCurrentRow(int row) { m_current = row; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_current;
};

// A model as a grid shows it. Field names are given (one per column), or read
// from a QSqlQueryModel's record, or else taken from the horizontal headers.
class ModelDataSet : public PrintDataSet {
public:
    explicit ModelDataSet(const QAbstractItemModel* model, int current = 0, QStringList fields = {});
    int rowCount() const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, const QString& field) const override;
    int currentRow() const override;

private:
    QPointer<const QAbstractItemModel> m_model;
    QStringList m_fields;
    int m_current;
};

}  // namespace lanyi
