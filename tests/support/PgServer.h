#pragma once

#include <QString>

// A private PostgreSQL server for one test program (or benchmark): a new
// cluster in a temporary folder, reached only through a Unix socket in that
// folder (or, when asked, 127.0.0.1 on a free port), with a database and a
// login role with a password, so that tests go through a real login. It is
// stopped and its folder removed when the object goes.
//
// The server refuses to run as root: run as root (as CI does), the cluster
// belongs to Debian's `postgres` user and its tools run through `runuser`.
// The binaries are taken from the newest /usr/lib/postgresql/<version>/bin
// (or PN_PG_BINDIR).
class PgServer {
public:
    struct Options {
        bool tcp = false; // also listen on 127.0.0.1 (a loopback round trip)
        // Commits flushed to disk as on a real server (benchmarks beside a
        // calendar file, which flushes its own); tests run without.
        bool durable = false;
    };

    PgServer();
    explicit PgServer(Options options);
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;
    ~PgServer();

    // Makes the cluster, starts it, creates the role and the database.
    bool Start(QString* why);
    // `pg_ctl restart -m fast`: every session ends, the data stays.
    bool Restart(QString* why);
    bool Stop(QString* why = nullptr);
    bool IsRunning() const { return running_; }

    // The test role's address, without the password (it must be given apart).
    QString Uri() const;
    // The same with the password in it.
    QString UriWithPassword() const;
    // Over 127.0.0.1 (Options::tcp only).
    QString TcpUri() const;
    QString Password() const { return password_; }
    QString User() const { return QStringLiteral("pn_tester"); }
    QString Database() const { return QStringLiteral("pn_test"); }
    // The superuser's address and password (to end other sessions and the like).
    QString AdminUri() const;
    QString AdminPassword() const { return adminPassword_; }
    QString Folder() const { return folder_; }
    // The end of the server's log, for failure messages.
    QString LogTail() const;

    // Where the server binaries are; empty when PostgreSQL is not installed.
    static QString BinDir();
    // True where a missing or failing server may skip the tests instead of
    // failing them: PN_PG_OPTIONAL=1 on a developer's machine, never in CI.
    static bool Optional();

private:
    bool Tool(const QString& tool, const QStringList& arguments, QString* why);
    bool MakeFolder(QString* why);
    QString TemplateFolder() const;
    bool CopyTemplate();
    void KeepAsTemplate();
    bool MakeCluster(QString* why);
    void StartWatchdog();
    bool Configure(QString* why);
    bool CreateRoleAndDatabase(QString* why);
    QString SocketQuery() const;

    Options options_;
    QString bin_;
    QString folder_;
    QString password_;
    QString adminPassword_;
    int port_ = 5432;
    bool asPostgresUser_ = false;
    unsigned ownerUid_ = 0;
    unsigned ownerGid_ = 0;
    bool running_ = false;
    int watchdog_ = -1; // pid
};
