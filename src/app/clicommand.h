#pragma once
// What a lanyi-cli command is: a row of the one command table (clitable.cpp)
// from which the dispatch, the usage, each command's --help and the manual
// page come. Each area keeps its handlers in a file of its own (cli_<area>.cpp).

#include <QCommandLineParser>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

#include "data/serveradmin.h"

namespace lanyi {

class TDM;

class Session;
struct CliVerb;

// The open books of a command that works on an account set: the set named by
// --database (default: the default account set of the catalog), logged in as
// the program user named by --as (default 管理员) with the password from the
// environment variable LANYI_PASSWORD, so that rights and the log apply.
struct BookSession {
    std::unique_ptr<TDM> dm;
    Session& session() const;
};

struct CliContext {
    ServerConfig config;
    QStringList positional;  // the command's name first
    QCommandLineParser* parser = nullptr;
    QTextStream* out = nullptr;
    QTextStream* err = nullptr;
    const CliVerb* verb = nullptr;  // the row of the table being run

    CliContext();
    ~CliContext();
    CliContext(const CliContext&) = delete;
    CliContext& operator=(const CliContext&) = delete;

    bool isSet(const QString& option) const { return parser->isSet(option); }
    QString value(const QString& option) const { return parser->value(option); }
    QString arg(int i) const { return positional.value(i); }
    // The books, opened on first use (after the handler's own checks of its
    // arguments) with the row's right checked.
    Session& session();

private:
    std::optional<BookSession> m_books;
};

// A command line that names something it cannot mean: exit code 2.
struct UsageError {
    QString message;
};

// An option of the command line: its help is shown in the usage, the manual
// page and the --help of each command that takes it.
struct CliOption {
    QString name;
    QString description;
    QString valueName;  // empty: a switch
};

// How a line a row cannot take is answered: a usage error (exit 2, followed
// by the command's usage), else a refusal (exit 1). "%1" is the word given.
struct CliMisuse {
    QString text;
    bool usage = false;
};

using CliHandler = int (*)(CliContext&);

// One row of the command table: a command, or one sub-verb of it. A row whose
// verb ends in "*" answers a verb no other row of the command takes.
struct CliVerb {
    QString command;    // "bill"
    QString verb;       // "approve", "set account"; empty: the command has no sub-verbs
    QString arguments;  // after the verb, with the options: "NO [--json]"
    int minArgs = 0;    // the positional arguments after the verb
    int maxArgs = 0;
    QString summary;              // one line for the usage text and the manual page
    QStringList options;          // the options of the row (names from cliOptions())
    QString right;                // the module the program user needs; empty: none, or one the arguments name
    bool ownCredentials = false;  // above the books: the database's own credentials, no --as
    CliHandler run = nullptr;
    CliMisuse misuse;  // arguments the row cannot take

    bool isFallback() const { return verb.endsWith(QLatin1Char('*')); }
    QStringList verbWords() const { return verb.split(QLatin1Char(' '), Qt::SkipEmptyParts); }
    // "bill approve NO..."
    QString usage() const;
};

// The command table, in the order the usage lists it, and the options its rows name.
const QList<CliVerb>& cliTable();
const QList<CliOption>& cliOptions();
// The row the words after the program's options mean (the command first):
// a row of the command whose verb they start with, else the command's
// fallback row; nothing when no row has the command.
const CliVerb* findCliVerb(const QStringList& words);
// The rows of one command, fallback rows left out.
QList<const CliVerb*> cliRows(const QString& command);

// The server and its catalog, with the catalog's tables made if missing. Only
// init makes a catalog: a mistyped --catalog or --data-dir is refused here.
struct CatalogSession {
    explicit CatalogSession(const ServerConfig& config);
    ServerAdmin admin;
    std::unique_ptr<Database> catalog;
};

// Throws Refusal when the set is unknown or the user cannot log in.
BookSession openBookSession(const CliContext& c);
// Refusal "无此项目操作权限！" unless the session's user has the module's right.
void requireRight(const Session& session, const QString& moduleName);
// A value of a command's JSON file as a refusal quotes it: "abc", true, {}.
QString jsonText(const QJsonValue& value);
// A figure of a command's JSON file, the one reader of them all: a JSON
// number or the text its box would take ("12.5"); nothing when the key is
// absent, or null where null means "not given". Anything else (a word, a
// flag, an object, a null where it is not allowed) or a figure the books
// cannot hold is refused naming the field.
enum class JsonNull { NotGiven, Refused };
std::optional<double> jsonFigure(const QJsonObject& o, const QString& key, const QString& field, int decimals,
                                 JsonNull null = JsonNull::NotGiven);

// Writes a laid-out template as a PDF for `report --pdf`. The painter is not
// part of the logic library: the program entry installs it
// (installCliPdfOutput); without it --pdf is refused.
class PrintSession;
struct PrintTemplate;
using CliPdfOutput = std::function<bool(const PrintSession& session, const PrintTemplate& tpl,
                                        const QString& path, const QString& title)>;
void setCliPdfOutput(CliPdfOutput output);
// Through the category's last style, as the print window proposes (a
// category without styles first receives the generic one). Returns why bar
// codes of the pages could not be drawn (see barcodeProblems); they print
// as text.
struct PrintRequest;
QStringList writeStylePdf(const Session& session, const PrintRequest& request, const QString& path,
                          const QString& title);
// `list --pdf`, `record list --pdf`: the list's rows as its window's 打印 prints them,
// under that window's category, with its var1 … var4. Refused when there is no row.
class ListModel;
void writeListPdf(const Session& session, const ListModel& model, const QString& category,
                  const QString& title, const QString& path, const QStringList& vars);
// `report`, `list`, `record list`: --xlsx FILE and --csv FILE written as the
// window's 导出 writes them; whether any was asked for.
struct ExportTable;
bool writeExportFiles(const CliContext& c, const ExportTable& table);
// `bill print NO --pdf FILE`: the document as its window prints it.
class Document;
struct DocumentType;
void writeBillPdf(const Session& session, const DocumentType& type, const Document& d, const QString& path);

}  // namespace lanyi
