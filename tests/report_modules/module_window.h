#pragma once
// What the window tests share: the data module pointed at a test database, the texts of a
// built report, and a screenshot when WIVSAR_SCREENSHOTS names a folder.
#include <memory>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "core/regional.h"
#include "core/report/model/built_report.h"
#include "tests/db/branch_fixture.h"
#include "u_dm.h"

namespace reportstest {

// frm_dm and the module-wide values as the database runner leaves them.
struct DataModule {
    explicit DataModule(const QString& path, const QString& user = "ANDI") {
        frm_dm = new Tfrm_dm;
        frm_dm->masterdb.setDatabaseName(path);
        frm_dm->masterdb.setParams(testdb::sysdba());
        userid = user;
    }
    ~DataModule() {
        delete frm_dm;
        frm_dm = nullptr;
        userid.clear();
    }
};

// The seeded branch database of a test class, closed so that the windows attach on their own,
// with the tests' regional settings while it lives.
struct FixtureBranch {
    QTemporaryDir dir;
    std::unique_ptr<core::db::Database> db;
    FixtureBranch() {
        core::setRegionalOverride(core::testRegional());
        db = testdb::createFixture(dir);
        db->disconnect();
    }
    ~FixtureBranch() { core::setRegionalOverride(std::nullopt); }
    QString path() const { return dir.path() + "/branch.fdb"; }
};

// A report window over a branch database: the data module prepared, the window shown.
template <class Window> struct ShownWindow {
    DataModule dm;
    std::unique_ptr<Window> window;
    explicit ShownWindow(const QString& path) : dm(path), window(std::make_unique<Window>()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the report window was not shown");
    }
    ~ShownWindow() { window.reset(); }
};

// Every text of every page, in the order the engine placed them.
inline QStringList textsOf(const report::BuiltReportPtr& built) {
    QStringList texts;
    if (!built) return texts;
    for (const report::BuiltPage& page : built->pages)
        for (const report::TextItem& item : page.texts)
            texts << item.text;
    return texts;
}

inline void screenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("WIVSAR_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    window->grab().save(QDir(dir).filePath(name + ".png"));
}

} // namespace reportstest
