#pragma once
// The project's Firebird server (scripts/firebird-server) for one test or benchmark: a
// folder, a free port on 127.0.0.1 and a SYSDBA password of its own, never the system's
// server; stopped when the object goes. (The including target defines WIVSAR_SOURCE_DIR.)
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servicetest {

// A port of 127.0.0.1 that is free when asked.
inline int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Whether something listens on that port of 127.0.0.1.
inline bool listening(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

class FirebirdServer {
  public:
    // `folder`: the server's configuration, security database and lock folder.
    FirebirdServer(const QString& folder, const QString& password) : port_(freePort()) {
        env_.insert("WIVSAR_FBSERVER_DIR", folder);
        env_.insert("WIVSAR_FBSERVER_PORT", QString::number(port_));
        env_.insert("WIVSAR_FBSERVER_PASSWORD", password);
    }
    ~FirebirdServer() {
        if (started_) run("stop");
    }
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // The script's start, stop or restart; its exit code.
    int run(const QString& action) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start("bash", {QStringLiteral(WIVSAR_SOURCE_DIR "/scripts/firebird-server"), action});
        p.waitForFinished(60000);
        if (action == QLatin1String("start") && p.exitCode() == 0) started_ = true;
        return p.exitCode();
    }
    bool start() { return run("start") == 0; }
    int port() const { return port_; }
    // What names the files of `folder` on the server: "127.0.0.1/PORT:" + folder + "/".
    QString prefix(const QString& folder) const {
        return QStringLiteral("127.0.0.1/%1:%2/").arg(port_).arg(folder);
    }

  private:
    int port_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    bool started_ = false;
};

} // namespace servicetest
