#include "store/pg/PgSecrets.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kHidden = QStringLiteral("********");

QString Decoded(const QString& part) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8()));
}

// Where the part after the scheme starts, or -1 for the keyword form.
qsizetype AfterScheme(const QString& address) {
    for (const QLatin1String scheme :
         {QLatin1String("postgresql://"), QLatin1String("postgres://")})
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    return -1;
}

// The keyword form: password=secret or password='se cret' (with \' and \\).
// An unquoted password with blanks falls apart into words without '=' after
// it; they are taken as part of it (better one word too many hidden).
const QRegularExpression& KeywordPassword() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((^|\s)password\s*=\s*('(?:[^'\\]|\\.)*'|\S+(?:\s+[^\s=']+(?=\s|$))*))"));
    return pattern;
}

QString Unquoted(QString value) {
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'')) {
        value = value.mid(1, value.size() - 2);
        static const QRegularExpression escaped(QStringLiteral(R"(\\(.))"));
        value.replace(escaped, QStringLiteral("\\1"));
    }
    return value;
}

struct UriParts {
    QString scheme; // "postgresql://"
    QString user;   // as written, without the password
    bool hasUserInfo = false;
    QStringList passwords; // as written; more than one where '@' was not encoded
    QString hosts;         // up to the path or query
    QString path;
    QStringList query;
};

UriParts SplitUri(const QString& address, qsizetype start) {
    UriParts parts;
    parts.scheme = address.left(start);
    qsizetype end = start;
    while (end < address.size() && address[end] != u'/' && address[end] != u'?')
        ++end;
    QString authority = address.mid(start, end - start);
    // libpq ends the user part at the first '@'; a password holding a bare
    // '@' reaches to the last one, so both are taken for secrets.
    const qsizetype firstAt = authority.indexOf(u'@');
    const qsizetype lastAt = authority.lastIndexOf(u'@');
    if (firstAt >= 0) {
        parts.hasUserInfo = true;
        const QString userInfo = authority.left(firstAt);
        const qsizetype colon = userInfo.indexOf(u':');
        parts.user = colon >= 0 ? userInfo.left(colon) : userInfo;
        if (colon >= 0) {
            parts.passwords << userInfo.mid(colon + 1);
            if (lastAt != firstAt)
                parts.passwords << authority.mid(colon + 1, lastAt - colon - 1);
        }
        parts.hosts = authority.mid(lastAt + 1);
    } else {
        parts.hosts = authority;
    }
    const qsizetype query = address.indexOf(u'?', end);
    parts.path = query >= 0 ? address.mid(end, query - end) : address.mid(end);
    if (query >= 0)
        parts.query = address.mid(query + 1).split(u'&');
    return parts;
}

bool IsPasswordParameter(const QString& parameter) {
    return parameter.section(u'=', 0, 0).trimmed() == QLatin1String("password");
}

} // namespace

QStringList PasswordsInAddress(const QString& address) {
    QStringList secrets;
    const auto add = [&secrets](const QString& secret) {
        if (!secret.isEmpty()) {
            secrets << secret;
            const QString decoded = Decoded(secret);
            if (decoded != secret)
                secrets << decoded;
        }
    };
    const qsizetype start = AfterScheme(address);
    if (start >= 0) {
        const UriParts parts = SplitUri(address, start);
        for (const QString& password : parts.passwords)
            add(password);
        for (const QString& parameter : parts.query)
            if (IsPasswordParameter(parameter))
                add(parameter.section(u'=', 1));
    } else {
        auto it = KeywordPassword().globalMatch(address);
        while (it.hasNext()) {
            const QString raw = it.next().captured(2);
            add(raw);
            add(Unquoted(raw));
            const QStringList words = raw.split(u' ', Qt::SkipEmptyParts);
            if (words.size() > 1 && !raw.startsWith(u'\''))
                for (const QString& word : words)
                    add(word);
        }
    }
    secrets.removeDuplicates();
    return secrets;
}

QString AddressWithoutPassword(const QString& address) {
    const qsizetype start = AfterScheme(address);
    if (start < 0) {
        QString shown = address;
        shown.replace(KeywordPassword(), QStringLiteral("\\1"));
        return shown.simplified();
    }
    const UriParts parts = SplitUri(address, start);
    QString shown = parts.scheme;
    if (parts.hasUserInfo)
        shown += parts.user + u'@';
    shown += parts.hosts + parts.path;
    QStringList query;
    for (const QString& parameter : parts.query)
        if (!IsPasswordParameter(parameter))
            query << parameter;
    if (!query.isEmpty())
        shown += u'?' + query.join(u'&');
    return shown;
}

QString ScrubSecrets(QString text, const QStringList& secrets) {
    QStringList longestFirst = secrets;
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : longestFirst)
        if (!secret.isEmpty())
            text.replace(secret, kHidden);
    return text;
}
