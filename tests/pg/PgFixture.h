#pragma once

#include "PgServer.h"
#include "store/pg/PgConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

// The test program's server: started by the first test that needs it and
// stopped when the program ends. Where it cannot start, the tests fail (in
// CI always), or skip on a developer's machine with PN_PG_OPTIONAL=1.
PgServer* TestServer(QString* why);

// Options with an address and a password (given apart), the rest as the program has them.
PgConnectOptions Login(const QString& address, const QString& password);

class PgTest : public ::testing::Test {
protected:
    void SetUp() override;

    PgServer& Server() { return *server_; }
    // The test role's address with the password given apart, as the
    // program's password dialog would.
    PgConnectOptions Options() const;
    // A new session; the test fails where it does not open.
    PgConnection Connect();
    // Runs `sql` and fails the test where it fails.
    void Exec(PgConnection& connection, const QString& sql);
    // Notifications of `connection`, waiting on its socket until at least
    // one is there or `bound` has passed.
    std::vector<PgNotification>
    WaitForNotifications(PgConnection& connection,
                         std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    PgServer* server_ = nullptr;
};
