#pragma once
// The server dialog's choice that reaches a test server.

#include "app/serversettings.h"
#include "support/testdb.h"

namespace lanyi::test {

inline ServerChoice choiceFor(const TestServer& server) {
    const ServerConfig c = server.config();
    ServerChoice ch;
    ch.engine = c.engine;
    if (c.engine == Dialect::SQLite) {
        ch.name = c.dataDir;
        return ch;
    }
    ch.name = c.host;
    ch.port = c.port;
    ch.loginType = 2;
    ch.user = c.user;
    ch.password = c.password;
    ch.catalog = c.catalogName;
    return ch;
}

}  // namespace lanyi::test
