/*
 * Loads a JSON help contents file into a title, a home page and titled sections of pages, then
 * answers which page a topic names and where its file lies. load throws std::runtime_error when
 * the file cannot be opened or is not a JSON object; missing keys just give empty strings or empty
 * lists. builtIn loads the resource copy once and keeps it. find compares topics only after
 * normalTopic, and url joins the contents file's folder with the page's file.
 */
#include "mainwindow/helpindex.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace lanyi {

namespace {

// Both sides of every comparison pass through here, so either separator matches: " /库房管理/a.html "
// becomes "库房管理\a.html".
QString normalTopic(const QString& topic) {
    QString t = topic.trimmed();
    t.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (t.startsWith(QLatin1Char('\\'))) t.remove(0, 1);
    return t;
}

HelpPage pageFrom(const QJsonObject& o) {
    return {o.value(QLatin1String("topic")).toString(), o.value(QLatin1String("title")).toString(),
            o.value(QLatin1String("file")).toString()};
}

}  // namespace

HelpIndex HelpIndex::load(const QString& contentsFile) {
    QFile f(contentsFile);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("help contents not readable");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) throw std::runtime_error("help contents not valid");
    const QJsonObject root = doc.object();
    HelpIndex index;
    // The folder of the contents file, e.g. ":/help/contents.json" gives ":/help"; url prefixes
    // every page file with it.
    index.m_folder = QFileInfo(contentsFile).path();
    index.m_title = root.value(QLatin1String("title")).toString();
    index.m_home = pageFrom(root.value(QLatin1String("home")).toObject());
    for (const QJsonValue& s : root.value(QLatin1String("sections")).toArray()) {
        HelpSection section;
        section.title = s.toObject().value(QLatin1String("title")).toString();
        for (const QJsonValue& p : s.toObject().value(QLatin1String("pages")).toArray()) {
            section.pages << pageFrom(p.toObject());
        }
        index.m_sections << section;
    }
    return index;
}

const HelpIndex& HelpIndex::builtIn() {
    // Function-local static: load runs on the first call only; if it throws, the exception reaches
    // that caller and the next call tries again.
    static const HelpIndex index = load(QStringLiteral(":/help/contents.json"));
    return index;
}

std::optional<HelpPage> HelpIndex::find(const QString& topic) const {
    const QString t = normalTopic(topic);
    // Checked before the sections, so a section page whose topic equals the home topic is never
    // returned.
    if (t.isEmpty() || t == normalTopic(m_home.topic)) return m_home;
    for (const HelpSection& s : m_sections) {
        for (const HelpPage& p : s.pages) {
            // With duplicate topics the first page in section order wins.
            if (normalTopic(p.topic) == t) return p;
        }
    }
    return std::nullopt;
}

QUrl HelpIndex::url(const HelpPage& page) const {
    const QString path = m_folder + QLatin1Char('/') + page.file;
    // A resource path such as ":/help/a.html" becomes "qrc:/help/a.html"; any other path is a
    // local file.
    if (path.startsWith(QLatin1String(":/"))) return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

}  // namespace lanyi
