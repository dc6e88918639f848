#include "PgFixture.h"
#include "store/pg/PgSecrets.h"

#include <QDir>

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

// A server of its own: the shared one stays up for the other tests.
TEST(PgServerTest, StartsAcceptsALoginAndStops) {
    PgServer server;
    QString why;
    if (!server.Start(&why)) {
        if (PgServer::Optional())
            GTEST_SKIP() << Text(why);
        FAIL() << Text(why);
    }
    const QString folder = server.Folder();
    PgConnection connection;
    const PgConnectOptions options = Login(server.Uri(), server.Password());
    ASSERT_TRUE(connection.Open(options).ok());
    PgStatement st = connection.Prepare(QStringLiteral("SELECT current_user, current_database()"));
    ASSERT_TRUE(st.Step()) << Text(st.status().message);
    EXPECT_EQ(st.Text(0), server.User());
    EXPECT_EQ(st.Text(1), server.Database());
    connection.Close();

    ASSERT_TRUE(server.Stop(&why)) << Text(why);
    EXPECT_FALSE(QDir(folder).exists());
    const EngineStatus refused = connection.Open(options);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(
        refused.message.startsWith(QStringLiteral("Could not connect to the calendar server")))
        << Text(refused.message);
}

// Every way of giving (or not giving) a password, and what the user is told.
// No message and no shown address may hold the password that was given.
TEST_F(PgTest, LoginWithAndWithoutPassword) {
    const QString host = QString(Server().Uri()).section(u'?', 1); // host=...&port=...
    const QString wrong = QStringLiteral("Wr0ngPassw0rd");
    struct Case {
        const char* name;
        QString address;
        QString password;
        bool opens;
        EngineError code;
        const char* messageStart;
        bool needsPassword;
    };
    const Case cases[] = {
        {"password given apart", Server().Uri(), Server().Password(), true, EngineError::None, "",
         false},
        {"password in the address", Server().UriWithPassword(), QString(), true, EngineError::None,
         "", false},
        {"no password", Server().Uri(), QString(), false, EngineError::Other,
         "The calendar server at postgresql:///pn_test?", true},
        // A refused password is asked for again as a missing one.
        {"wrong password given apart", Server().Uri(), wrong, false, EngineError::Other,
         "The calendar server at postgresql:///pn_test?", true},
        {"wrong password in the address",
         QStringLiteral("postgresql://pn_tester:%1@/pn_test?%2").arg(wrong, host), QString(), false,
         EngineError::Other, "The calendar server at postgresql://pn_tester@/pn_test?", true},
        {"wrong password as a parameter",
         QStringLiteral("postgresql:///pn_test?%1&user=pn_tester&password=%2").arg(host, wrong),
         QString(), false, EngineError::Other, "The calendar server at postgresql:///pn_test?",
         true},
        {"a bare database name is an address too", QStringLiteral("no_such_database"), QString(),
         false, EngineError::Other,
         "Could not connect to the calendar server at no_such_database: ", false},
        {"malformed address with a password",
         QStringLiteral("postgresql://pn_tester:%1%zz@/pn_test?%2").arg(wrong, host), QString(),
         false, EngineError::InvalidPath, "'postgresql://pn_tester@/pn_test?", false},
        {"unknown parameter beside a password",
         QStringLiteral("postgresql://pn_tester:%1@/pn_test?%2&colour=red").arg(wrong, host),
         QString(), false, EngineError::InvalidPath, "'postgresql://pn_tester@/pn_test?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PgConnection connection;
        const EngineStatus status = connection.Open(Login(c.address, c.password));
        EXPECT_EQ(status.ok(), c.opens) << Text(status.message);
        EXPECT_EQ(status.code, c.code);
        if (c.opens)
            EXPECT_TRUE(status.message.isEmpty()) << Text(status.message);
        else
            EXPECT_TRUE(status.message.startsWith(QLatin1String(c.messageStart)))
                << Text(status.message);
        EXPECT_EQ(connection.NeedsPassword(), c.needsPassword);
        for (const QString& text : {status.message, connection.ShownAddress()}) {
            EXPECT_FALSE(text.contains(wrong)) << Text(text);
            EXPECT_FALSE(text.contains(Server().Password())) << Text(text);
        }
    }
}

// In the keyword form a password with a blank in it, unquoted, falls apart;
// neither part may be quoted back.
TEST_F(PgTest, MalformedKeywordAddressHidesEveryPartOfThePassword) {
    PgConnection connection;
    const EngineStatus status =
        connection.Open(Login(QStringLiteral("host=%1 port=5432 dbname=pn_test user=pn_tester "
                                             "password=Wr0ng Passw0rd")
                                  .arg(Server().Folder()),
                              QString()));
    EXPECT_EQ(status.code, EngineError::InvalidPath);
    EXPECT_FALSE(status.message.contains(QStringLiteral("Wr0ng"))) << Text(status.message);
    EXPECT_FALSE(status.message.contains(QStringLiteral("Passw0rd"))) << Text(status.message);
}

TEST_F(PgTest, RefusedLoginSaysWhy) {
    PgConnection connection;
    const EngineStatus status =
        connection.Open(Login(Server().Uri(), QStringLiteral("Wr0ngPassw0rd")));
    EXPECT_TRUE(status.message.contains(QStringLiteral("refused the login")))
        << Text(status.message);
    EXPECT_TRUE(status.message.contains(QStringLiteral("password authentication failed")))
        << Text(status.message);
}

// The scrubbing itself, on the forms an address can take.
TEST(PgSecretsTest, AddressesLoseTheirPasswords) {
    struct Case {
        QString address;
        QString shown;
        QStringList secrets;
    };
    const Case cases[] = {
        {QStringLiteral("postgresql://ann:s3cret@db.example/team"),
         QStringLiteral("postgresql://ann@db.example/team"),
         {QStringLiteral("s3cret")}},
        {QStringLiteral("postgres://ann:p%40ss@h1:5432,h2/db?sslmode=require"),
         QStringLiteral("postgres://ann@h1:5432,h2/db?sslmode=require"),
         {QStringLiteral("p%40ss"), QStringLiteral("p@ss")}},
        {QStringLiteral("postgresql://ann:pa@ss@host/db"),
         QStringLiteral("postgresql://ann@host/db"),
         {QStringLiteral("pa"), QStringLiteral("pa@ss")}},
        {QStringLiteral("postgresql://host/db?user=ann&password=top&sslmode=verify-full"),
         QStringLiteral("postgresql://host/db?user=ann&sslmode=verify-full"),
         {QStringLiteral("top")}},
        {QStringLiteral("host=db user=ann password='a b\\'c' dbname=team"),
         QStringLiteral("host=db user=ann dbname=team"),
         {QStringLiteral("'a b\\'c'"), QStringLiteral("a b'c")}},
        {QStringLiteral("host=db password=two words user=ann"),
         QStringLiteral("host=db user=ann"),
         {QStringLiteral("two words"), QStringLiteral("two"), QStringLiteral("words")}},
        {QStringLiteral("postgresql://ann@host/db"),
         QStringLiteral("postgresql://ann@host/db"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.address));
        EXPECT_EQ(AddressWithoutPassword(c.address), c.shown);
        EXPECT_EQ(PasswordsInAddress(c.address), c.secrets);
        const QString echoed = QStringLiteral("invalid token in \"%1\"").arg(c.address);
        const QString scrubbed = ScrubSecrets(echoed, PasswordsInAddress(c.address));
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(scrubbed.contains(secret)) << Text(scrubbed);
    }
}

} // namespace
