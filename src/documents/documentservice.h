#pragma once
// Load, save, delete, approve and un-approve, the same for every document
// type. Each answers with an Outcome: success, or the refusal in the
// system's own words (the window shows it and, for approval, adds
// "审核失败！" / "反审核失败！").
//
// Approval and un-approval are one transaction each: the book state (period,
// 期初, 盘点) and the parameters are read inside it, the header changes only
// from unapproved to approved (or back) in one statement that must find
// exactly one row, the type's rule builds the plan and the ledger applies
// it. A second workstation doing the same at the same moment finds the
// header changed and is refused; nothing is ever posted twice.

#include <QString>
#include <optional>

#include "data/database.h"
#include "data/parameters.h"
#include "documents/document.h"
#include "ledger/outcome.h"

namespace lanyi {

class Session;

// The plan of a loaded document: its type's rule, carrying the document's
// number and (unless the rule says otherwise) its date.
PostingPlan postingPlan(const Document& doc, const PostingContext& ctx);

class DocumentService {
public:
    explicit DocumentService(const Session& session) : m_session(session) {}

    // A new document: a proposed number for today, the user as operator.
    Document create(const DocumentType& type) const;
    // The number proposed for a date (the window shows it; saving draws again).
    QString proposeNumber(const DocumentType& type, const QDate& date) const;
    std::optional<Document> load(const DocumentType& type, const QString& billNo) const;

    // May the user open it for entry (an empty number) or change? The right,
    // then an existing unapproved document.
    Outcome openForChange(const DocumentType& type, const QString& billNo = QString()) const;
    // The type's checks in order (number, fields, lines): a message or nothing.
    std::optional<QString> check(const Document& doc) const;

    // Saves header and lines in one transaction. A new document (headerID 0)
    // draws its number inside the transaction from its date. On success the
    // document is reloaded (numbers, line IDs); on failure it is left exactly
    // as it was, so the user corrects and saves again. The caller writes the
    // log entry ("新增并保存单据" / "修改并保存单据").
    Outcome save(Document& doc) const;
    // The same inside the caller's transaction (a file of documents saved
    // whole or not at all): nothing is committed here, and a database error
    // is thrown for the caller to roll the whole unit back.
    Outcome saveWithin(Document& doc) const;

    // Header and lines together, only while unapproved (checked in the same statement).
    Outcome remove(const DocumentType& type, const QString& billNo) const;

    // Both write their log entry on success.
    Outcome approve(const DocumentType& type, const QString& billNo) const;
    Outcome unapprove(const DocumentType& type, const QString& billNo) const;

private:
    Outcome saveIn(Document& doc, bool within) const;
    std::optional<Document> loadIn(const DocumentType& type, const QString& billNo) const;
    void writeLines(const Document& doc, const QString& billNo) const;
    // Inside the saving transaction: every record the document names is still
    // there (another workstation may have deleted one the open window showed,
    // while nothing stored referred to it yet). Throws Refusal.
    void requireReferences(const Document& doc) const;
    Outcome post(const DocumentType& type, const QString& billNo, bool approving) const;

    const Session& m_session;
};

}  // namespace lanyi
