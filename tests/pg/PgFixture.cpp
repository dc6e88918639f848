#include "PgFixture.h"

#include <poll.h>

#include <memory>

namespace {

struct ServerSlot {
    std::unique_ptr<PgServer> server;
    bool tried = false;
    QString why;
};

ServerSlot& Slot() {
    static ServerSlot slot;
    return slot;
}

// Stops the server when the test program ends (before statics go).
class StopServerAtEnd : public ::testing::Environment {
public:
    void TearDown() override { Slot().server.reset(); }
};

const auto* const kStopAtEnd = ::testing::AddGlobalTestEnvironment(new StopServerAtEnd);

} // namespace

PgServer* TestServer(QString* why) {
    ServerSlot& slot = Slot();
    if (!slot.tried) {
        slot.tried = true;
        auto server = std::make_unique<PgServer>();
        if (server->Start(&slot.why))
            slot.server = std::move(server);
    }
    if (why)
        *why = slot.why;
    return slot.server.get();
}

PgConnectOptions Login(const QString& address, const QString& password) {
    PgConnectOptions options;
    options.address = address;
    options.password = password;
    return options;
}

void PgTest::SetUp() {
    QString why;
    server_ = TestServer(&why);
    if (!server_) {
        if (PgServer::Optional())
            GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
        FAIL() << "the test server did not start (PN_PG_OPTIONAL=1 skips outside CI): "
               << why.toStdString();
    }
}

PgConnectOptions PgTest::Options() const {
    return Login(server_->Uri(), server_->Password());
}

PgConnection PgTest::Connect() {
    PgConnection connection;
    const EngineStatus status = connection.Open(Options());
    EXPECT_TRUE(status.ok()) << status.message.toStdString();
    return connection;
}

void PgTest::Exec(PgConnection& connection, const QString& sql) {
    const EngineStatus status = connection.Exec(sql);
    ASSERT_TRUE(status.ok()) << sql.toStdString() << ": " << status.message.toStdString();
}

std::vector<PgNotification> PgTest::WaitForNotifications(PgConnection& connection,
                                                         std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<PgNotification> notes;
    while (true) {
        EngineStatus status;
        std::vector<PgNotification> more = connection.TakeNotifications(&status);
        notes.insert(notes.end(), more.begin(), more.end());
        if (!notes.empty() || !status.ok())
            return notes;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return notes;
        pollfd fd{connection.Socket(), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}
