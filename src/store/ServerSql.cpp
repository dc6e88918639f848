/*
 * Rewrites one store statement for the server in a single pass: quoted literals are copied
 * unchanged, double-quoted names are lowered, `?` marks are numbered, and then a CREATE TABLE or
 * an INSERT gets its server-only additions.
 */
#include "store/ServerSql.h"

#include <QRegularExpression>

namespace {

bool StartsWithWord(const QString& sql, QLatin1String word) {
    return sql.trimmed().startsWith(word, Qt::CaseInsensitive);
}

} // namespace

ServerSql ToServerSql(const QString& sql, bool returning) {
    ServerSql out;
    QString& s = out.sql;
    s.reserve(sql.size() + 32);
    int mark = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'') {
            // A literal is copied as it is, doubled quotes included.
            const qsizetype end = sql.indexOf(u'\'', i + 1);
            // An unclosed quote runs to the end: stop becomes the last index, so the rest is
            // copied and the loop ends.
            const qsizetype stop = end < 0 ? sql.size() - 1 : end;
            s += QStringView(sql).mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? sql.size() - 1 : end;
            s += QStringView(sql).mid(i, stop - i + 1).toString().toLower();
            i = stop;
        } else if (c == u'?') {
            // Marks are numbered in order of appearance outside quotes, so "a = ? AND b = '?'"
            // becomes "a = $1 AND b = '?'".
            s += u'$' + QString::number(++mark);
        } else {
            s += c;
        }
    }
    if (StartsWithWord(s, QLatin1String("CREATE TABLE"))) {
        const qsizetype open = s.indexOf(u'(');
        if (open > 0)
            s.insert(open + 1, QLatin1String("rowid bigserial PRIMARY KEY, "));
        static const QRegularExpression real(QStringLiteral("\\bREAL\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        s.replace(real, QStringLiteral("double precision"));
    } else if (returning && StartsWithWord(s, QLatin1String("INSERT"))) {
        // returnsRowid makes Statement::Step read the first column of the returned row as the new
        // key.
        s += QLatin1String(" RETURNING rowid");
        out.returnsRowid = true;
    }
    return out;
}
