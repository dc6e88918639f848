#include "store/pg/PgStatement.h"

#include "store/pg/PgSession.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace {

// Type oids of the server's built-in types (pg_type), fixed since forever.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;

// An update, insert or delete (what PgSession::lostUnseen stops once).
bool IsWrite(const std::string& sql) {
    const std::size_t start = sql.find_first_not_of(" \t\n");
    if (start == std::string::npos)
        return false;
    for (const char* word : {"UPDATE", "INSERT", "DELETE"})
        if (sql.compare(start, 6, word) == 0)
            return true;
    return false;
}

EngineStatus NotPrepared() {
    return EngineStatus::Fail(EngineError::Other, QStringLiteral("statement not prepared"));
}

} // namespace

void PgStatement::ResultFree::operator()(pg_result* result) const {
    PQclear(result);
}

PgStatement::PgStatement(std::shared_ptr<PgSession> session, std::string sql)
    : session_(std::move(session)), sql_(std::move(sql)) {}

PgStatement PgStatement::Failed(EngineStatus why) {
    PgStatement st;
    st.status_ = std::move(why);
    return st;
}

PgStatement::PgStatement(PgStatement&& other) noexcept = default;
PgStatement& PgStatement::operator=(PgStatement&& other) noexcept = default;
PgStatement::~PgStatement() = default;

void PgStatement::Reset() {
    params_.clear();
    result_.reset();
    row_ = -1;
    sent_ = false;
    if (session_)
        status_ = EngineStatus::Ok();
    bindStatus_ = EngineStatus::Ok();
}

PgStatement::Parameter& PgStatement::Slot(int index) {
    // Binding for a new run drops the rows of the last one.
    if (sent_) {
        result_.reset();
        row_ = -1;
        sent_ = false;
        status_ = EngineStatus::Ok();
    }
    const auto at = static_cast<std::size_t>(index < 1 ? 0 : index - 1);
    if (params_.size() <= at)
        params_.resize(at + 1);
    if (index < 1)
        bindStatus_ = EngineStatus::Fail(EngineError::Other,
                                         QStringLiteral("parameter %1 out of range").arg(index));
    return params_[at];
}

PgStatement& PgStatement::Bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return BindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Truth values are stored as -1 and 0.
        return Bind(index, static_cast<std::int64_t>(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Bind(index, static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return Bind(index, value.toDouble());
    default:
        return Bind(index, value.toString());
    }
}

PgStatement& PgStatement::Bind(int index, const QString& value) {
    Parameter& p = Slot(index);
    if (value.contains(QChar(u'\0')))
        bindStatus_ = EngineStatus::Fail(
            EngineError::Other,
            QStringLiteral("The text holds a NUL character, which the server cannot store."));
    p.data = value.toUtf8();
    p.isNull = false;
    p.binary = false;
    return *this;
}

PgStatement& PgStatement::Bind(int index, double value) {
    // The shortest text that reads back as the same number, whatever the
    // desktop's locale.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    Parameter& p = Slot(index);
    p.data = QByteArray(buffer, end - buffer);
    p.isNull = false;
    p.binary = false;
    return *this;
}

PgStatement& PgStatement::Bind(int index, std::int64_t value) {
    Parameter& p = Slot(index);
    p.data = QByteArray::number(static_cast<qlonglong>(value));
    p.isNull = false;
    p.binary = false;
    return *this;
}

PgStatement& PgStatement::BindNull(int index) {
    Parameter& p = Slot(index);
    p.data.clear();
    p.isNull = true;
    p.binary = false;
    return *this;
}

PgStatement& PgStatement::BindBytes(int index, QByteArrayView bytes) {
    Parameter& p = Slot(index);
    p.data = bytes.toByteArray();
    p.isNull = false;
    p.binary = true;
    return *this;
}

void PgStatement::Execute() {
    sent_ = true;
    row_ = -1;
    result_.reset();
    if (!session_) {
        if (status_.ok())
            status_ = NotPrepared();
        return;
    }
    if (!bindStatus_.ok()) {
        status_ = bindStatus_;
        return;
    }
    PgSession& s = *session_;
    status_ = s.Ready();
    if (!status_.ok())
        return;
    // Refused until the program asks for a lock again: a second try must
    // not write into a lost page either.
    if (s.lostUnseen && !s.conditionalWrites && IsWrite(sql_)) {
        status_ = s.PagesTakenOver();
        return;
    }
    const int count = static_cast<int>(params_.size());
    std::vector<const char*> values(params_.size());
    std::vector<int> lengths(params_.size());
    std::vector<int> formats(params_.size());
    for (std::size_t i = 0; i < params_.size(); ++i) {
        values[i] = params_[i].isNull ? nullptr : params_[i].data.constData();
        lengths[i] = static_cast<int>(params_[i].data.size());
        formats[i] = params_[i].binary ? 1 : 0;
    }
    // Twice at most: a server session that lost its prepared statements
    // (reset by a connection pooler) gets them prepared again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string name;
        status_ = s.PreparedName(sql_, &name);
        if (!status_.ok())
            return;
        PGresult* result = PQexecPrepared(s.conn, name.c_str(), count, values.data(),
                                          lengths.data(), formats.data(), 0);
        status_ = s.StatusOf(result);
        s.Drain();
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const bool forgotten = state && std::strcmp(state, "26000") == 0;
        if (status_.ok())
            result_.reset(result);
        else
            PQclear(result);
        if (!forgotten)
            return;
        s.prepared.erase(sql_);
    }
}

bool PgStatement::Step() {
    if (!sent_)
        Execute();
    if (!result_)
        return false;
    ++row_;
    return row_ < PQntuples(result_.get());
}

EngineStatus PgStatement::Run() {
    if (!sent_)
        Execute();
    return status_;
}

std::int64_t PgStatement::Changes() const {
    if (!result_)
        return 0;
    const char* tuples = PQcmdTuples(result_.get());
    std::int64_t value = 0;
    std::from_chars(tuples, tuples + std::strlen(tuples), value);
    return value;
}

int PgStatement::RowCount() const {
    return result_ ? PQntuples(result_.get()) : 0;
}

int PgStatement::ColumnCount() const {
    return result_ ? PQnfields(result_.get()) : 0;
}

const char* PgStatement::Field(int column) const {
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_.get()) || column < 0 ||
        column >= PQnfields(result_.get()) || PQgetisnull(result_.get(), row_, column))
        return nullptr;
    return PQgetvalue(result_.get(), row_, column);
}

bool PgStatement::IsNull(int column) const {
    return Field(column) == nullptr;
}

QVariant PgStatement::Value(int column) const {
    if (!Field(column))
        return {};
    switch (PQftype(result_.get(), column)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
        return QVariant::fromValue<qint64>(Integer(column));
    case kFloat4Oid:
    case kFloat8Oid:
        return Real(column);
    case kBoolOid:
        return TextBytes(column) == "t";
    case kByteaOid:
        return Bytes(column);
    default:
        return Text(column);
    }
}

QString PgStatement::Text(int column) const {
    const char* data = Field(column);
    return data ? QString::fromUtf8(data, PQgetlength(result_.get(), row_, column)) : QString();
}

QByteArrayView PgStatement::TextBytes(int column) const {
    const char* data = Field(column);
    return data ? QByteArrayView(data, PQgetlength(result_.get(), row_, column)) : QByteArrayView();
}

double PgStatement::Real(int column) const {
    const QByteArrayView text = TextBytes(column);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::int64_t PgStatement::Integer(int column) const {
    const QByteArrayView text = TextBytes(column);
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QByteArray PgStatement::Bytes(int column) const {
    const char* data = Field(column);
    if (!data)
        return {};
    size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(data), &length);
    QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    PQfreemem(bytes);
    return out;
}
