// The document reader of `bill import`: the JSON file as lanyi-cli reads it,
// resolved against a small shop's books, each document checked and saved,
// all in one transaction. A file it refuses names the document and why and
// leaves the books as they were; a file it takes gives one number per
// document and leaves a ledger that passes its check.

#include <QJsonDocument>
#include <QTextStream>

#include "app/clijson.h"
#include "booksupport.h"
#include "data/refusal.h"

using namespace lanyi;
using fuzz::require;

namespace {

fuzz::Shop* shop = nullptr;

// What a refused file must leave as it found it: the documents of every type.
QString documentCounts() {
    QStringList counts;
    for (const DocumentType* t : DocumentTypes::all()) {
        counts << shop->db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->headerTable)).toString();
    }
    return counts.join(',');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    shop = new fuzz::Shop;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    shop->reset();
    // As the command reads its file.
    QJsonParseError err;
    const QJsonDocument json =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &err);
    if (json.isNull()) return 0;
    const QJsonArray docs = json.isArray() ? json.array() : QJsonArray{json.object()};

    QString out;
    QString errors;
    QTextStream outStream(&out);
    QTextStream errStream(&errors);
    CliContext c;
    c.out = &outStream;
    c.err = &errStream;
    const QString before = documentCounts();
    int rc = 0;
    try {
        rc = importDocuments(c, shop->session(), docs);
    } catch (const Refusal& r) {
        fuzz::broken("a refusal escaped the import", r.message());
    }
    outStream.flush();
    errStream.flush();
    fuzz::say(QStringLiteral("rc %1: %2%3").arg(rc).arg(out, errors));
    if (rc != 0) {
        require(!errors.trimmed().isEmpty() && errors.contains(QStringLiteral("第")),
                "a refusal names the document", errors);
        require(out.isEmpty() && documentCounts() == before, "a refused file saves nothing", errors);
        return 0;
    }
    const QStringList numbers = out.split('\n', Qt::SkipEmptyParts);
    require(numbers.size() == docs.size(), "a number per document", out);
    shop->requireConsistent();
    return 0;
}
