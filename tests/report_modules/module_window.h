#pragma once
// What the window tests share: the data module pointed at a test database, the texts of a
// built report, and a screenshot when WIVSAR_SCREENSHOTS names a folder.
#include <QDir>
#include <QStringList>
#include <QWidget>

#include "core/report/model/built_report.h"
#include "tests/db/temp_database.h"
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
