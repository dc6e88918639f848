/*
 * Runs a private PostgreSQL server for a test program. `Start` picks the binaries and, for TCP, a
 * free port, then makes a short-path folder (owned by the postgres user when running as root). It
 * gets a cluster by copying a kept template or running initdb, appends configuration, starts it
 * with pg_ctl, launches a watchdog shell, and creates the test role and database over libpq. Every
 * tool runs through `Launch`/`Spawn` with a cleaned environment, writing to a per-tool file in the
 * folder whose tail, with the server log's, goes into failure messages. `Stop` undoes it all: it
 * stops the server, removes the folder and ends the watchdog.
 */
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// The process environment, which `Launch` filters into the child's.
extern char** environ;

namespace {

// A Unix socket's path holds at most 107 bytes.
constexpr int kMaxSocketPath = 107;

// Returns 24 characters, each drawn with `bounded` from the system random generator. The `- 1`
// keeps the terminating NUL out of reach.
QString RandomPassword() {
    // Letters and digits only: the password goes into URIs unencoded.
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QLatin1Char(
            kChars[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kChars - 1))]);
    return password;
}

// Binding port 0 lets the kernel pick a free loopback port, which `getsockname` then reads. The
// socket is closed before returning, and 0 means failure.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Starts a program with its output in `outputFile`; its pid, or -1. A
// detached one runs in a session of its own, out of reach of whatever ends
// the test program.
pid_t Launch(const QStringList& command, const QString& workingDir, const QString& outputFile,
             bool detached) {
    // `args` owns the encoded bytes that `argv` points into, so it must live until `posix_spawnp`
    // returns.
    std::vector<QByteArray> args;
    for (const QString& part : command)
        args.push_back(QFile::encodeName(part));
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The tools get the C locale (plain messages) and none of the libpq
    // variables a developer may have set for a server of their own.
    std::vector<QByteArray> env;
    // Every entry starting with "PG", "LC_" or "LANG=" is dropped, e.g. PGHOST or PGPASSWORD,
    // before the C locale is added back.
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("PG") || entry.startsWith("LC_") || entry.startsWith("LANG="))
            continue;
        env.push_back(entry);
    }
    env.push_back("LC_ALL=C");
    env.push_back("LANG=C");
    std::vector<char*> envp;
    for (QByteArray& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outputFile);
    const QByteArray dir = QFile::encodeName(workingDir);
    // Standard input comes from /dev/null. Standard output truncates `outputFile`, and standard
    // error is duplicated onto it, so both streams share one file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The tools refuse to start in a folder their user cannot read.
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (detached)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // `posix_spawnp` searches PATH for `argv[0]` and reports errors through its return value; any
    // error gives -1.
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc == 0 ? pid : -1;
}

// Runs a program with its output in `outputFile`; the exit code, or -1.
int Spawn(const QStringList& command, const QString& workingDir, const QString& outputFile) {
    const pid_t pid = Launch(command, workingDir, outputFile, false);
    if (pid < 0)
        return -1;
    int status = 0;
    // `waitpid` is retried when a signal interrupts it; other errors give -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal also gives -1, the same as a failed launch.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString Tail(const QString& path, int lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A trailing newline leaves an empty last element. For "a\nb\n" with `lines` 2, the list is
    // ["a","b",""] and the result is "b\n".
    const QStringList all = QString::fromLocal8Bit(file.readAll()).split(u'\n');
    return all.mid(qMax(0, all.size() - lines)).join(u'\n');
}

bool WriteFile(const QString& path, const QByteArray& text, bool append) {
    QFile file(path);
    // Append keeps existing text; otherwise the file is replaced.
    if (!file.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))
        return false;
    return file.write(text) == text.size();
}

} // namespace

PgServer::PgServer() : PgServer(Options{}) {}

PgServer::PgServer(Options options) : options_(options) {}

PgServer::~PgServer() {
    Stop();
}

QString PgServer::BinDir() {
    // A set PN_PG_BINDIR wins outright: without an initdb in it the result is empty, with no
    // search of the default folder.
    const QString chosen = qEnvironmentVariable("PN_PG_BINDIR");
    if (!chosen.isEmpty())
        return QFile::exists(chosen + QStringLiteral("/initdb")) ? chosen : QString();
    QString best;
    int bestVersion = -1;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    // Only directories with numeric names and both initdb and pg_ctl count, and the highest number
    // wins, e.g. 16 over 15.
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int version = entry.toInt(&number);
        const QString bin = root.filePath(entry) + QStringLiteral("/bin");
        if (number && version > bestVersion && QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

bool PgServer::Optional() {
    // Both conditions must hold: the variable must be exactly "1" and CI unset or empty.
    return qEnvironmentVariable("PN_PG_OPTIONAL") == QLatin1String("1") &&
           qEnvironmentVariableIsEmpty("CI");
}

bool PgServer::Tool(const QString& tool, const QStringList& arguments, QString* why) {
    QStringList command;
    // As root, each tool runs as the postgres user through runuser.
    if (asPostgresUser_)
        command << QStringLiteral("runuser") << QStringLiteral("-u") << QStringLiteral("postgres")
                << QStringLiteral("--");
    command << bin_ + u'/' + tool;
    command += arguments;
    // Each call overwrites the tool's own output file, e.g. `<folder>/pg_ctl.out`.
    const QString output = folder_ + QStringLiteral("/") + tool + QStringLiteral(".out");
    const int rc = Spawn(command, folder_, output);
    if (rc == 0)
        return true;
    // The message holds the exit code (-1 for a failed launch or a signal), the last 15 lines of
    // output and the last 20 lines of the server log.
    if (why)
        *why = QStringLiteral("%1 failed (exit %2): %3\n%4")
                   .arg(tool)
                   .arg(rc)
                   .arg(Tail(output, 15), LogTail());
    return false;
}

bool PgServer::MakeFolder(QString* why) {
    // This flag also steers `Tool` and `TemplateFolder`.
    asPostgresUser_ = ::geteuid() == 0;
    // The socket lives in the folder, so its path must stay short; root's
    // temporary folder may not be reachable for the postgres user.
    QString base = asPostgresUser_ ? QStringLiteral("/tmp") : QDir::tempPath();
    // The 40 bytes cover "/pn-pg-XXXXXX" (13), "/.s.PGSQL." (10) and a port of up to 5 digits. A
    // base of 80 bytes gives 120 > 107, so /tmp is used.
    if (base.toUtf8().size() + 40 > kMaxSocketPath)
        base = QStringLiteral("/tmp");
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/pn-pg-XXXXXX"));
    // `mkdtemp` fills in the X's in place, so `pattern` then holds the created path.
    if (!::mkdtemp(pattern.data())) {
        *why = QStringLiteral("cannot make a folder in %1").arg(base);
        return false;
    }
    folder_ = QFile::decodeName(pattern);
    if (asPostgresUser_) {
        const passwd* user = ::getpwnam("postgres");
        if (!user) {
            *why = QStringLiteral("running as root, the test server needs Debian's postgres user "
                                  "(package postgresql, installed by scripts/setup-deps)");
            return false;
        }
        ownerUid_ = user->pw_uid;
        ownerGid_ = user->pw_gid;
        if (::chown(pattern.constData(), ownerUid_, ownerGid_) != 0) {
            *why = QStringLiteral("cannot give %1 to the postgres user").arg(folder_);
            return false;
        }
    }
    ::chmod(pattern.constData(), 0700);
    // With TCP, `Start` has already chosen `port_`; otherwise it is 5432.
    const QString socket = folder_ + QStringLiteral("/.s.PGSQL.") + QString::number(port_);
    if (socket.toUtf8().size() > kMaxSocketPath) {
        *why = QStringLiteral("the socket path %1 is too long").arg(socket);
        return false;
    }
    return true;
}

bool PgServer::Configure(QString* why) {
    const QString data = folder_ + QStringLiteral("/data");
    QByteArray conf;
    // These lines are appended after initdb's configuration, and for a repeated setting PostgreSQL
    // takes the last one.
    conf += "\n# PN2000 test server\n";
    conf += options_.tcp ? "listen_addresses = '127.0.0.1'\n" : "listen_addresses = ''\n";
    conf += "port = " + QByteArray::number(port_) + "\n";
    conf += "unix_socket_directories = '" + QFile::encodeName(folder_) + "'\n";
    // Throwaway data: no flushes to disk (a clean restart keeps everything
    // all the same), and little memory on a shared 2-core machine.
    if (!options_.durable)
        conf += "fsync = off\nfull_page_writes = off\n";
    conf += "shared_buffers = 16MB\nmax_connections = 60\n";
    conf += "max_parallel_workers_per_gather = 0\n";
    conf += "log_min_messages = warning\nlog_connections = off\n";
    // Some sandboxes have no /dev/shm: shared memory in files of the cluster.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        conf += "dynamic_shared_memory_type = mmap\n";
    // `pg_hba.conf` is replaced, so every connection, local or TCP, must pass a SCRAM password
    // check.
    QByteArray hba = "local all all scram-sha-256\n";
    if (options_.tcp)
        hba += "host all all 127.0.0.1/32 scram-sha-256\n";
    if (!WriteFile(data + QStringLiteral("/postgresql.conf"), conf, true) ||
        !WriteFile(data + QStringLiteral("/pg_hba.conf"), hba, false)) {
        *why = QStringLiteral("cannot write the configuration in %1").arg(data);
        return false;
    }
    return true;
}

// A new cluster takes initdb about two seconds; a copy of one made before
// takes a tenth of that. The first server of a machine keeps a pristine
// copy of its cluster (with its superuser's password) in a folder only its
// user can read; later ones copy it.
QString PgServer::TemplateFolder() const {
    // The name includes the effective user and a hex hash of `bin_`, so different users or binary
    // folders never share a template.
    QString base = asPostgresUser_ ? QStringLiteral("/tmp") : QDir::tempPath();
    // The number changes with the way clusters are made here, so that a copy
    // kept by an older version of this file is not used.
    return base + QStringLiteral("/pn-pg-template1-%1-%2").arg(::geteuid()).arg(qHash(bin_), 0, 16);
}

bool PgServer::CopyTemplate() {
    const QString folder = TemplateFolder();
    struct stat info {};
    // Only a folder this user made and nobody else can reach is trusted.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return false;
    QFile passwordFile(folder + QStringLiteral("/admin.pw"));
    // PG_VERSION is the sign of a complete kept cluster.
    if (!QFile::exists(folder + QStringLiteral("/data/PG_VERSION")) ||
        !passwordFile.open(QIODevice::ReadOnly))
        return false;
    // The copied cluster's superuser keeps its original password, so that password is read back
    // from the template.
    adminPassword_ = QString::fromUtf8(passwordFile.readAll());
    // On false, `Start` falls back to `MakeCluster`, which replaces `adminPassword_`.
    return !adminPassword_.isEmpty() &&
           Spawn({QStringLiteral("cp"), QStringLiteral("-a"), folder + QStringLiteral("/data"),
                  folder_ + QStringLiteral("/data")},
                 folder_, folder_ + QStringLiteral("/cp.out")) == 0;
}

void PgServer::KeepAsTemplate() {
    const QString folder = TemplateFolder();
    // The template is filled in a sibling temporary folder and renamed into place at the end, so a
    // reader never finds a half-copied one.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral(".XXXXXX"));
    // An existing template is left alone.
    if (QFile::exists(folder) || !::mkdtemp(pattern.data()))
        return;
    const QString made = QFile::decodeName(pattern);
    QFile passwordFile(made + QStringLiteral("/admin.pw"));
    const bool kept =
        passwordFile.open(QIODevice::WriteOnly) &&
        passwordFile.write(adminPassword_.toUtf8()) == adminPassword_.toUtf8().size() &&
        passwordFile.flush() &&
        Spawn({QStringLiteral("cp"), QStringLiteral("-a"), folder_ + QStringLiteral("/data"),
               made + QStringLiteral("/data")},
              folder_, folder_ + QStringLiteral("/cp.out")) == 0;
    passwordFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    passwordFile.close();
    // Another test program may have kept one first: theirs stays.
    if (!kept || ::rename(pattern.constData(), QFile::encodeName(folder).constData()) != 0)
        QDir(made).removeRecursively();
}

bool PgServer::MakeCluster(QString* why) {
    // initdb reads the superuser's password from `--pwfile`. The file is removed right after
    // initdb, whatever the outcome.
    adminPassword_ = RandomPassword();
    // initdb reads the superuser's password from a file only its user can read.
    const QString passwordFile = folder_ + QStringLiteral("/admin.pw");
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(adminPassword_.toUtf8()) < 0) {
            *why = QStringLiteral("cannot write %1").arg(passwordFile);
            return false;
        }
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // As root, initdb runs as the postgres user and must be able to read the file.
    if (asPostgresUser_ &&
        ::chown(QFile::encodeName(passwordFile).constData(), ownerUid_, ownerGid_) != 0) {
        *why = QStringLiteral("cannot give %1 to the postgres user").arg(passwordFile);
        return false;
    }
    const bool made =
        Tool(QStringLiteral("initdb"),
             {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-U"),
              QStringLiteral("pn_admin"), QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
              QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             why);
    QFile::remove(passwordFile);
    // The template is kept before `Configure` runs, so it holds initdb's own configuration and
    // each copy is configured for its own folder and port.
    if (made)
        KeepAsTemplate();
    return made;
}

bool PgServer::Start(QString* why) {
    QString ignored;
    // A null `why` is pointed at a local string, so later steps may always write to it.
    if (!why)
        why = &ignored;
    // A second call while the server runs changes nothing.
    if (running_)
        return true;
    bin_ = BinDir();
    if (bin_.isEmpty()) {
        *why = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin; "
                              "scripts/setup-deps installs it)");
        return false;
    }
    if (options_.tcp) {
        // The port is chosen before `MakeFolder` because the socket path checked there includes
        // it.
        port_ = FreeLoopbackPort();
        if (port_ == 0) {
            *why = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
    }
    if (!MakeFolder(why))
        return false;
    // The test role's password is new on every start; it is not part of the template.
    password_ = RandomPassword();
    const QString data = folder_ + QStringLiteral("/data");
    // `Configure` runs only after a copy or initdb has filled `<folder>/data`.
    if (!(CopyTemplate() || MakeCluster(why)) || !Configure(why))
        return false;
    // `-w -t 60` makes pg_ctl wait up to 60 seconds for the server to accept connections.
    if (!Tool(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), data, QStringLiteral("-l"),
               folder_ + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
               QStringLiteral("60"), QStringLiteral("start")},
              why))
        return false;
    // `running_` is set before the role is created, so a failure there still lets `Stop` stop the
    // server.
    running_ = true;
    StartWatchdog();
    return CreateRoleAndDatabase(why);
}

// A test program that crashes or is killed never reaches Stop: a small
// watchdog stops its server and removes the folder once the program is gone
// (and ends by itself once Stop has removed the folder).
void PgServer::StartWatchdog() {
    // In the script, $1 is this program's pid, $2 the folder and $3 the binaries, with
    // "pn-pg-watchdog" taking $0.
    QString stop = QStringLiteral("\"$3/pg_ctl\" -D \"$2/data\" -m immediate -w stop");
    if (asPostgresUser_)
        stop = QStringLiteral("runuser -u postgres -- ") + stop;
    // The loop runs while the program lives and the folder exists. A folder still present when the
    // loop ends means `Stop` never ran, so the script stops the server at once and removes the
    // folder.
    const QString script =
        QStringLiteral("while kill -0 \"$1\" 2>/dev/null && [ -d \"$2\" ]; do sleep 1; done; "
                       "if [ -d \"$2\" ]; then %1; rm -rf \"$2\"; fi")
            .arg(stop);
    // Detached into its own session, with output to /dev/null and `/` as working folder.
    watchdog_ =
        Launch({QStringLiteral("sh"), QStringLiteral("-c"), script,
                QStringLiteral("pn-pg-watchdog"), QString::number(::getpid()), folder_, bin_},
               QStringLiteral("/"), QStringLiteral("/dev/null"), true);
}

bool PgServer::CreateRoleAndDatabase(QString* why) {
    // libpq treats a host starting with "/" as the folder of a Unix socket.
    const QByteArray host = QFile::encodeName(folder_);
    const QByteArray port = QByteArray::number(port_);
    const QByteArray password = adminPassword_.toUtf8();
    const char* keywords[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {host.constData(),     port.constData(), "pn_admin",
                            password.constData(), "postgres",       nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
    bool ok = conn && PQstatus(conn) == CONNECTION_OK;
    QString error = conn ? QString::fromUtf8(PQerrorMessage(conn)) : QStringLiteral("no memory");
    // The role's password goes to the server already hashed.
    if (ok) {
        // The hash is made on the client with SCRAM and escaped as an SQL literal. If either step
        // fails, the role is created with PASSWORD NULL.
        char* hashed = PQencryptPasswordConn(conn, password_.toUtf8().constData(), "pn_tester",
                                             "scram-sha-256");
        char* literal = hashed ? PQescapeLiteral(conn, hashed, std::strlen(hashed)) : nullptr;
        const QByteArray commands[] = {
            QByteArray("CREATE ROLE pn_tester LOGIN PASSWORD ") + (literal ? literal : "NULL"),
            "CREATE DATABASE pn_test OWNER pn_tester",
        };
        // The commands already hold their own bytes, so the libpq buffers can be freed here.
        PQfreemem(literal);
        PQfreemem(hashed);
        // The loop stops at the first failing command, and `error` keeps its message.
        for (const QByteArray& command : commands) {
            PGresult* result = PQexec(conn, command.constData());
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                ok = false;
                error = QString::fromUtf8(PQresultErrorMessage(result));
            }
            PQclear(result);
            if (!ok)
                break;
        }
    }
    // `PQfinish` runs whenever `conn` is non-null, including after a failed connection.
    PQfinish(conn);
    if (!ok)
        *why = QStringLiteral("cannot set up the test database: %1\n%2").arg(error, LogTail());
    return ok;
}

bool PgServer::Restart(QString* why) {
    if (!running_) {
        if (why)
            *why = QStringLiteral("the server is not running");
        return false;
    }
    return Tool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-l"),
                 folder_ + QStringLiteral("/server.log"), QStringLiteral("-w"),
                 QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("restart")},
                why);
}

bool PgServer::Stop(QString* why) {
    bool ok = true;
    if (running_) {
        const QString data = folder_ + QStringLiteral("/data");
        const auto stop = [&](const char* mode) {
            return Tool(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), data, QStringLiteral("-w"), QStringLiteral("-t"),
                         QStringLiteral("60"), QStringLiteral("-m"), QLatin1String(mode),
                         QStringLiteral("stop")},
                        why);
        };
        // Immediate mode is tried only when fast mode fails, and `why` keeps the last failure's
        // text.
        ok = stop("fast") || stop("immediate");
        // `running_` is cleared even when both attempts fail.
        running_ = false;
    }
    if (!folder_.isEmpty()) {
        // Removing the folder also ends the watchdog's loop without running its own stop.
        QDir(folder_).removeRecursively();
        folder_.clear();
    }
    // The pid is positive only when `Launch` succeeded; the watchdog is sent SIGTERM and then
    // reaped.
    if (watchdog_ > 0) {
        ::kill(watchdog_, SIGTERM);
        ::waitpid(watchdog_, nullptr, 0);
        watchdog_ = -1;
    }
    return ok;
}

QString PgServer::SocketQuery() const {
    // The folder is percent-encoded to fit inside the URI's query.
    return QStringLiteral("host=") + QString::fromLatin1(QUrl::toPercentEncoding(folder_)) +
           QStringLiteral("&port=") + QString::number(port_);
}

QString PgServer::Uri() const {
    return QStringLiteral("postgresql:///pn_test?") + SocketQuery() +
           QStringLiteral("&user=pn_tester");
}

QString PgServer::UriWithPassword() const {
    return QStringLiteral("postgresql://pn_tester:") + password_ + QStringLiteral("@/pn_test?") +
           SocketQuery();
}

QString PgServer::TcpUri() const {
    // This URI carries no password and disables SSL.
    return QStringLiteral("postgresql://pn_tester@127.0.0.1:%1/pn_test?sslmode=disable").arg(port_);
}

QString PgServer::AdminUri() const {
    return QStringLiteral("postgresql:///pn_test?") + SocketQuery() +
           QStringLiteral("&user=pn_admin");
}

QString PgServer::LogTail() const {
    // Without a folder (before `MakeFolder` or after `Stop`), the result is empty.
    return folder_.isEmpty() ? QString() : Tail(folder_ + QStringLiteral("/server.log"), 20);
}
