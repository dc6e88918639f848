#include "PgFixture.h"

#include <limits>

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

class PgStatementTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        connection_ = Connect();
        Exec(connection_, QStringLiteral("DROP TABLE IF EXISTS Notes"));
        Exec(connection_, QStringLiteral("CREATE TABLE Notes (rowid bigserial PRIMARY KEY, "
                                         "FDATE text, FTIME double precision, TEXTONE text, "
                                         "PICTURE bytea)"));
    }

    int CountNotes() {
        PgStatement st = connection_.Prepare(QStringLiteral("SELECT count(*) FROM Notes"));
        EXPECT_TRUE(st.Step()) << Text(st.status().message);
        return static_cast<int>(st.Integer(0));
    }

    PgConnection connection_;
};

// Values travel apart from the SQL: quotes, SQL of their own and every
// script come back exactly as they went in.
TEST_F(PgStatementTest, BoundTextsComeBackUnchanged) {
    const QString texts[] = {
        QStringLiteral("O'Brien's \"quoted\" note"),
        QStringLiteral("'); DROP TABLE Notes; --"),
        QStringLiteral("back\\slash and $1 and %s"),
        QStringLiteral("Grüße, ½ €, 日本語, emoji 😀"),
        QStringLiteral("{\\rtf1\\ansi {\\b bold}\\par}"),
        QString(""),
    };
    PgStatement insert = connection_.Prepare(
        QStringLiteral("INSERT INTO Notes (FDATE, FTIME, TEXTONE) VALUES ($1, $2, $3)"));
    int i = 0;
    for (const QString& text : texts) {
        insert.Bind(1, QStringLiteral("12-%1-2026").arg(++i, 2, 10, QLatin1Char('0')))
            .Bind(2, 0.1)
            .Bind(3, text);
        ASSERT_TRUE(insert.Run().ok()) << Text(insert.status().message);
        EXPECT_EQ(insert.Changes(), 1);
    }
    PgStatement read = connection_.Prepare(
        QStringLiteral("SELECT TEXTONE, FTIME FROM Notes WHERE FDATE = $1 ORDER BY rowid LIMIT 1"));
    i = 0;
    for (const QString& text : texts) {
        read.Bind(1, QStringLiteral("12-%1-2026").arg(++i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(read.Step()) << Text(read.status().message);
        EXPECT_EQ(read.Text(0), text);
        EXPECT_FALSE(read.IsNull(0));
        EXPECT_EQ(read.Real(1), 0.1);
    }
    EXPECT_EQ(CountNotes(), static_cast<int>(std::size(texts)));
}

TEST_F(PgStatementTest, NumbersNullsAndBytesKeepTheirValues) {
    const QByteArray picture("\x89PNG\0\r\n\xff\0tail", 13);
    const float stamp = 45678.123f; // a day's change stamp is a single
    PgStatement insert = connection_.Prepare(
        QStringLiteral("INSERT INTO Notes (FDATE, FTIME, TEXTONE, PICTURE) VALUES ($1, $2, $3, $4) "
                       "RETURNING rowid"));
    insert.Bind(1, QStringLiteral("01-01-2027"))
        .Bind(2, static_cast<double>(stamp))
        .BindNull(3)
        .BindBytes(4, picture);
    ASSERT_TRUE(insert.Step()) << Text(insert.status().message);
    const std::int64_t rowid = insert.Integer(0);
    EXPECT_GT(rowid, 0);

    PgStatement read = connection_.Prepare(QStringLiteral(
        "SELECT FTIME, TEXTONE, PICTURE, $2::bigint, $3::int FROM Notes WHERE rowid = $1"));
    read.Bind(1, rowid).Bind(2, std::numeric_limits<std::int64_t>::max()).Bind(3, QVariant(true));
    ASSERT_TRUE(read.Step()) << Text(read.status().message);
    EXPECT_EQ(static_cast<float>(read.Real(0)), stamp);
    EXPECT_TRUE(read.IsNull(1));
    EXPECT_FALSE(read.Value(1).isValid());
    EXPECT_EQ(read.Bytes(2), picture);
    EXPECT_EQ(read.Value(2).toByteArray(), picture);
    EXPECT_EQ(read.Integer(3), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(read.Value(4), QVariant::fromValue<qint64>(-1)); // truth is -1
    EXPECT_FALSE(read.Step());
}

// The server cannot hold a NUL in a text: refused before anything is sent,
// never cut short.
TEST_F(PgStatementTest, TextWithNulIsRefused) {
    PgStatement insert =
        connection_.Prepare(QStringLiteral("INSERT INTO Notes (FDATE, TEXTONE) VALUES ($1, $2)"));
    insert.Bind(1, QStringLiteral("01-02-2027"))
        .Bind(2, QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"));
    const EngineStatus status = insert.Run();
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.message.contains(QStringLiteral("NUL"))) << Text(status.message);
    EXPECT_EQ(CountNotes(), 0);
    // The same statement runs again once the value is fit.
    insert.Reset();
    insert.Bind(1, QStringLiteral("01-02-2027")).Bind(2, QStringLiteral("fine"));
    EXPECT_TRUE(insert.Run().ok());
    EXPECT_EQ(CountNotes(), 1);
}

TEST_F(PgStatementTest, FailedStepRollsTheTransactionBack) {
    {
        PgTransaction tx(connection_);
        ASSERT_TRUE(tx.status().ok()) << Text(tx.status().message);
        PgStatement insert = connection_.Prepare(
            QStringLiteral("INSERT INTO Notes (FDATE, TEXTONE) VALUES ($1, $2)"));
        ASSERT_TRUE(
            insert.Bind(1, QStringLiteral("03-01-2027")).Bind(2, QStringLiteral("a")).Run().ok());
        PgStatement broken =
            connection_.Prepare(QStringLiteral("INSERT INTO NoSuchTable VALUES ($1)"));
        EXPECT_FALSE(broken.status().ok());
        EXPECT_FALSE(broken.Bind(1, 1).Run().ok());
        // The server has given the transaction up; Commit must say so.
        const EngineStatus committed = tx.Commit();
        EXPECT_FALSE(committed.ok());
        EXPECT_TRUE(committed.message.contains(QStringLiteral("not saved")))
            << Text(committed.message);
    }
    EXPECT_EQ(CountNotes(), 0);

    { // not committed: rolled back when it goes
        PgTransaction tx(connection_);
        PgStatement insert = connection_.Prepare(
            QStringLiteral("INSERT INTO Notes (FDATE, TEXTONE) VALUES ($1, $2)"));
        ASSERT_TRUE(
            insert.Bind(1, QStringLiteral("03-02-2027")).Bind(2, QStringLiteral("b")).Run().ok());
    }
    EXPECT_EQ(CountNotes(), 0);

    {
        PgTransaction tx(connection_);
        PgStatement insert = connection_.Prepare(
            QStringLiteral("INSERT INTO Notes (FDATE, TEXTONE) VALUES ($1, $2)"));
        ASSERT_TRUE(
            insert.Bind(1, QStringLiteral("03-03-2027")).Bind(2, QStringLiteral("c")).Run().ok());
        EXPECT_TRUE(tx.Commit().ok());
    }
    EXPECT_EQ(CountNotes(), 1);
}

// A row another program is writing reports RowBusy once the lock timeout
// has passed, as a busy file does; the holder decides when it ends.
TEST_F(PgStatementTest, RowInAnotherWriteIsBusy) {
    Exec(connection_, QStringLiteral("INSERT INTO Notes (FDATE, TEXTONE) VALUES ('x', 'y')"));
    PgTransaction holding(connection_);
    ASSERT_TRUE(connection_.Exec(QStringLiteral("UPDATE Notes SET TEXTONE = 'held'")).ok());

    PgConnectOptions options = Options();
    options.lockTimeoutMs = 50;
    PgConnection other;
    ASSERT_TRUE(other.Open(options).ok());
    PgStatement update = other.Prepare(QStringLiteral("UPDATE Notes SET TEXTONE = $1"));
    const EngineStatus status = update.Bind(1, QStringLiteral("mine")).Run();
    EXPECT_EQ(status.code, EngineError::RowBusy) << Text(status.message);
    holding.Rollback();
    EXPECT_TRUE(update.Bind(1, QStringLiteral("mine")).Run().ok());
}

// A calendar's schema that is not there is reported as a missing file is.
TEST_F(PgStatementTest, MissingSchemaIsLikeAMissingFile) {
    const EngineStatus status =
        connection_.Exec(QStringLiteral("CREATE TABLE \"NoCalendar\".Calendar0 (FDATE text)"));
    EXPECT_EQ(status.code, EngineError::FileNotFound) << Text(status.message);
}

} // namespace
