#include "store/LockHolder.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <unistd.h>

namespace {

const QString kNoteMark = QStringLiteral("PN2000 lock");

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096); // a stat line or a boot id: far below this
}

// State and start time of process `pid` from /proc/<pid>/stat; the name in
// parentheses may itself hold spaces and parentheses, so the fields are
// counted from the last ')'. Field 3 is the state, field 22 the start time.
struct ProcessStat {
    char state = 0;
    qint64 startTime = 0;
};

std::optional<ProcessStat> ReadProcessStat(qint64 pid) {
    const QByteArray stat = ReadSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr int kStartField = 22 - 3; // fields after the name begin at 3
    if (fields.size() <= kStartField || fields[0].isEmpty())
        return std::nullopt;
    bool ok = false;
    ProcessStat result;
    result.state = fields[0].at(0);
    result.startTime = fields[kStartField].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return result;
}

LockHolder ReadThisProgram() {
    LockHolder holder;
    holder.host = QSysInfo::machineHostName();
    holder.bootId = QString::fromLatin1(
        ReadSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
    holder.pid = static_cast<qint64>(::getpid());
    if (const std::optional<ProcessStat> stat = ReadProcessStat(holder.pid))
        holder.startTime = stat->startTime;
    else
        holder.bootId.clear(); // no way to judge this program later
    return holder;
}

} // namespace

const LockHolder& ThisProgramHolder() {
    static const LockHolder holder = ReadThisProgram();
    return holder;
}

QString LockNoteText(const LockHolder& holder) {
    // One field per line; a host name never holds a line break.
    return kNoteMark + QStringLiteral("\nhost=") + holder.host + QStringLiteral("\nboot=") +
           holder.bootId + QStringLiteral("\npid=") + QString::number(holder.pid) +
           QStringLiteral("\nstart=") + QString::number(holder.startTime) +
           QStringLiteral("\nuser=") + holder.userId + QStringLiteral("\ntime=") + holder.lockTime +
           (holder.take.isEmpty() ? QString() : QStringLiteral("\ntake=") + holder.take);
}

std::optional<LockHolder> ParseLockNote(const QString& note) {
    const QStringList lines = note.split(QLatin1Char('\n'));
    if (lines.size() < 2 || lines.front() != kNoteMark)
        return std::nullopt;
    LockHolder holder;
    bool named = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = lines[i].left(eq);
        const QString value = lines[i].mid(eq + 1);
        if (key == QLatin1String("host")) {
            holder.host = value;
            named = !value.isEmpty();
        } else if (key == QLatin1String("boot")) {
            holder.bootId = value;
        } else if (key == QLatin1String("pid")) {
            holder.pid = value.toLongLong();
        } else if (key == QLatin1String("start")) {
            holder.startTime = value.toLongLong();
        } else if (key == QLatin1String("user")) {
            holder.userId = value;
        } else if (key == QLatin1String("time")) {
            holder.lockTime = value;
        } else if (key == QLatin1String("take")) {
            holder.take = value;
        }
    }
    if (!named)
        return std::nullopt;
    return holder;
}

bool HolderHasEnded(const LockHolder& holder) {
    const LockHolder& self = ThisProgramHolder();
    if (self.bootId.isEmpty() || holder.bootId != self.bootId || holder.host != self.host)
        return false;
    if (holder.pid <= 0 || holder.startTime <= 0)
        return false;
    const std::optional<ProcessStat> stat = ReadProcessStat(holder.pid);
    if (!stat)
        return !QFile::exists(QStringLiteral("/proc/%1").arg(holder.pid));
    // A zombie has ended, waiting only for its parent to notice; a process
    // started at another time is another program under a reused id.
    return stat->state == 'Z' || stat->startTime != holder.startTime;
}
