#pragma once
// The help pages shipped with the program and their contents. Windows ask for
// a topic by its path ("库房管理\\单据操作.html"); the index says which page
// that is.

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace lanyi {

struct HelpPage {
    QString topic;  // as the windows name it, with '\'
    QString title;
    QString file;   // relative to the help folder
};

struct HelpSection {
    QString title;
    QList<HelpPage> pages;
};

class HelpIndex {
public:
    // Reads a contents file (JSON); throws std::runtime_error when it is unreadable.
    static HelpIndex load(const QString& contentsFile);
    // The index of the pages compiled into the program.
    static const HelpIndex& builtIn();

    QString title() const { return m_title; }
    const HelpPage& home() const { return m_home; }
    const QList<HelpSection>& sections() const { return m_sections; }
    // The page of a topic ('\' or '/' separated); an empty topic is the home
    // page; nothing when the topic is unknown.
    std::optional<HelpPage> find(const QString& topic) const;
    // Where a page's file is.
    QUrl url(const HelpPage& page) const;
    QString folder() const { return m_folder; }

private:
    QString m_title;
    HelpPage m_home;
    QList<HelpSection> m_sections;
    QString m_folder;
};

}  // namespace lanyi
