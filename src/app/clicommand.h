#pragma once
// What a lanyi-cli command is, so that each area keeps its commands in a
// file of its own (cli_<area>.cpp) and the one table that prints the usage
// (and the manual page) is joined from them.

#include <QCommandLineParser>
#include <QJsonValue>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

#include "data/serveradmin.h"

namespace lanyi {

class TDM;
class Session;

struct CliContext {
    ServerConfig config;
    QStringList positional;  // the command's name first
    QCommandLineParser* parser = nullptr;
    QTextStream* out = nullptr;
    QTextStream* err = nullptr;

    bool isSet(const QString& option) const { return parser->isSet(option); }
    QString value(const QString& option) const { return parser->value(option); }
    QString arg(int i) const { return positional.value(i); }
};

// A command line that names something it cannot mean: exit code 2.
struct UsageError {
    QString message;
};

struct CliOption {
    QString name;
    QString description;
    QString valueName;  // empty: a switch
};

struct CliCommand {
    QString name;
    QString usage;    // "backup DATABASE FILE [--remark TEXT]"
    QString summary;  // one line for the usage text and the manual page
    int minArgs = 0;
    int maxArgs = 0;
    std::function<int(CliContext&)> run;
    QList<CliOption> options;  // options of this command (a name may be shared)
};

// The server and its catalog, with the catalog's tables made if missing. Only
// init makes a catalog: a mistyped --catalog or --data-dir is refused here.
struct CatalogSession {
    explicit CatalogSession(const ServerConfig& config);
    ServerAdmin admin;
    std::unique_ptr<Database> catalog;
};

// The open books of a command that works on an account set: the set named by
// --database (default: the default account set of the catalog), logged in as
// the program user named by --as (default 管理员) with the password from the
// environment variable LANYI_PASSWORD, so that rights and the log apply.
struct BookSession {
    std::unique_ptr<TDM> dm;
    Session& session() const;
};
// Throws Refusal when the set is unknown or the user cannot log in.
BookSession openBookSession(const CliContext& c);
// Refusal "无此项目操作权限！" unless the session's user has the module's right.
void requireRight(const Session& session, const QString& moduleName);
// A value of a command's JSON file as a refusal quotes it: "abc", true, {}.
QString jsonText(const QJsonValue& value);

// Writes a laid-out template as a PDF for `report --pdf`. The painter is not
// part of the logic library: the program entry installs it
// (installCliPdfOutput); without it --pdf is refused.
class PrintSession;
struct PrintTemplate;
using CliPdfOutput = std::function<bool(const PrintSession& session, const PrintTemplate& tpl,
                                        const QString& path, const QString& title)>;
void setCliPdfOutput(CliPdfOutput output);
// Through the category's last style, as the print window proposes (a
// category without styles first receives the generic one).
struct PrintRequest;
void writeStylePdf(const Session& session, const PrintRequest& request, const QString& path,
                   const QString& title);
// `list --pdf`, `record list --pdf`: the list's rows as its window's 打印 prints them,
// under that window's category, with its var1 … var4. Refused when there is no row.
class ListModel;
void writeListPdf(const Session& session, const ListModel& model, const QString& category,
                  const QString& title, const QString& path, const QStringList& vars);
// `bill print NO --pdf FILE`: the document as its window prints it.
class Document;
struct DocumentType;
void writeBillPdf(const Session& session, const DocumentType& type, const Document& d, const QString& path);

// The tables of each area.
QList<CliCommand> adminCliCommands();
QList<CliCommand> bookCliCommands();
QList<CliCommand> stocktakingCliCommands();
QList<CliCommand> usersCliCommands();
QList<CliCommand> masterDataCliCommands();
QList<CliCommand> tradeCliCommands();
QList<CliCommand> reportCliCommands();
QList<CliCommand> posCliCommands();
QList<CliCommand> periodCliCommands();
QList<CliCommand> recordCliCommands();
QList<CliCommand> setupCliCommands();
QList<CliCommand> printCliCommands();
QList<CliCommand> homeCliCommands();

}  // namespace lanyi
