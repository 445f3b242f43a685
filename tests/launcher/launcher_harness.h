#pragma once
// A stand-in main window for the launcher, a program folder holding copies of the
// fixture module libraries under dll/, and the recording of message boxes and of what
// the fixture modules saw.
#include <functional>
#include <map>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "core/ini_file.h"
#include "core/ui/dialogs.h"
#include "shell/module_launcher.h"

namespace harness {

class Host : public shell::ModuleHost {
  public:
    Host() { window.setObjectName("frm_latar"); }

    QWidget* hostWindow() override { return &window; }
    shell::ModuleSession moduleSession() const override { return session; }
    void showRunningModule(const QString& text) override { panelTexts << text; }
    void setDatabaseValues(const QString& name, const QString& user,
                           const QString& password) override {
        dbname = name;
        dbuser = user;
        dbpass = password;
        ++databaseValueReads;
    }
    void refreshSystemDate() override { ++dateRefreshes; }

    QWidget window;
    shell::ModuleSession session;
    QStringList panelTexts;
    QString dbname, dbuser, dbpass;
    int databaseValueReads = 0;
    int dateRefreshes = 0;
};

// A program folder of its own: wivsar.ini and dll/ with the fixtures, plus the record file.
class ProgramFolder {
  public:
    ProgramFolder() {
        QDir(dir.path()).mkpath("dll");
        for (const QString& name : QDir(WIVSAR_FIXTURE_DIR).entryList({"*.so"}, QDir::Files))
            QFile::copy(QString(WIVSAR_FIXTURE_DIR "/") + name, dir.filePath("dll/" + name));
        core::setProgramFolder(dir.path());
        qputenv("WIVSAR_FIXTURE_RECORD", recordPath().toLocal8Bit());
    }
    ~ProgramFolder() { core::setProgramFolder({}); }

    void writeIni(const QString& hosts, const QString& user, const QString& password) {
        core::IniFile ini;
        ini.writeString("wivsar", "hosts", hosts);
        ini.writeString("wivsar", "username", user);
        ini.writeString("wivsar", "passwrd", password);
    }
    QString recordPath() const { return dir.filePath("record.txt"); }
    QString dllPath(const QString& file) const { return dir.filePath("dll/" + file); }

    // What the fixture recorded since the last call; a key recorded twice keeps both values.
    std::multimap<QString, QString> takeRecord() {
        std::multimap<QString, QString> values;
        QFile file(recordPath());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QString& line :
                 QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
                const int eq = line.indexOf('=');
                values.emplace(line.left(eq), line.mid(eq + 1));
            }
        }
        file.remove();
        return values;
    }
    static QString one(const std::multimap<QString, QString>& values, const QString& key) {
        auto it = values.find(key);
        return it == values.end() ? QStringLiteral("<missing>") : it->second;
    }

    QTemporaryDir dir;
};

// Records every message box and answers it with OK.
class Boxes {
  public:
    Boxes() {
        ui::setResponder([this](const ui::MessageRequest& request) {
            shown.push_back(request);
            return int(ui::Ok);
        });
    }
    ~Boxes() { ui::setResponder({}); }
    std::vector<ui::MessageRequest> shown;
};

// What kind of box it was, as one comparable text: "<caption>, <icon> icon, <buttons>".
inline QString boxKind(const ui::MessageRequest& box) {
    static const char* const icons[] = {"no", "information", "exclamation", "error", "question"};
    return QStringLiteral("%1, %2 icon, %3")
        .arg(box.caption, icons[int(box.icon)], box.buttons == ui::Ok ? "OK" : "other buttons");
}

// Once a module's modal window is up, lets `inspect` look at it and closes it.
inline void closeModuleWindow(std::function<void(QWidget*)> inspect) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        if (inspect) inspect(modal);
        modal->close();
    });
    timer->start();
}

} // namespace harness
