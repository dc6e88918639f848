#pragma once

#include "store/EngineStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PgSession;
struct pg_result;

// One prepared statement of a PgConnection, in the manner of Statement:
// bind ($1 is index 1), then Step through the rows or Run. The statement is
// prepared once per server session and sent with its parameters apart from
// the SQL, so no value can change what it does. The first Step sends it and
// fetches all its rows; binding again after a run starts a new run.
class PgStatement {
public:
    PgStatement() = default;
    PgStatement(std::shared_ptr<PgSession> session, std::string sql);
    // A statement that could not be prepared; it reports why through status().
    static PgStatement Failed(EngineStatus why);
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;
    PgStatement(PgStatement&& other) noexcept;
    PgStatement& operator=(PgStatement&& other) noexcept;
    ~PgStatement();

    bool valid() const { return session_ != nullptr; }
    // Clears the parameters and the rows of the last run.
    void Reset();

    PgStatement& Bind(int index, const QVariant& value);
    // A text holding a NUL cannot be stored by the server: the run then
    // fails without sending anything.
    PgStatement& Bind(int index, const QString& value);
    PgStatement& Bind(int index, double value);
    PgStatement& Bind(int index, std::int64_t value);
    PgStatement& Bind(int index, int value) {
        return Bind(index, static_cast<std::int64_t>(value));
    }
    PgStatement& BindNull(int index);
    // Bytes sent as they are (binary format), for a `bytea` parameter.
    PgStatement& BindBytes(int index, QByteArrayView bytes);

    // Sends the statement on the first call; true while a row is available.
    bool Step();
    // Sends the statement (when not sent yet); the status of the run.
    EngineStatus Run();
    const EngineStatus& status() const { return status_; }
    // Rows an INSERT, UPDATE or DELETE changed in the last run.
    std::int64_t Changes() const;
    int RowCount() const;

    // Fields of the current row (after a Step that returned true).
    int ColumnCount() const;
    bool IsNull(int column) const;
    QVariant Value(int column) const;
    QString Text(int column) const;
    double Real(int column) const;
    std::int64_t Integer(int column) const;
    // A field as the server sent it (text form, UTF-8), valid until the
    // next run or Reset.
    QByteArrayView TextBytes(int column) const;
    // A `bytea` field, decoded.
    QByteArray Bytes(int column) const;

private:
    struct Parameter {
        QByteArray data;
        bool isNull = true;
        bool binary = false;
    };
    struct ResultFree {
        void operator()(pg_result* result) const;
    };

    Parameter& Slot(int index);
    void Execute();
    const char* Field(int column) const;

    std::shared_ptr<PgSession> session_;
    std::string sql_;
    std::vector<Parameter> params_;
    std::unique_ptr<pg_result, ResultFree> result_;
    int row_ = -1;
    bool sent_ = false;
    EngineStatus status_;
    EngineStatus bindStatus_;
};
