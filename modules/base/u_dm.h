#pragma once
// Data module of a database module: the connection to the branch database and its one
// transaction, plus the module-wide copies of the session values.
#include <QObject>
#include <QString>

#include "core/db/database.h"
#include "core/formats.h"

class Tfrm_dm : public QObject {
    Q_OBJECT
  public:
    explicit Tfrm_dm(QObject* owner = nullptr);
    ~Tfrm_dm() override;

    // Name and "user_name="/"password=" lines are set by the runner; the connection opens
    // with the first query.
    core::db::Database masterdb;
    // Started by the first query with the server's defaults and left open: the reads of
    // a run share one snapshot. Only an explicit commit or roll-back ends it.
    core::db::Transaction IBTransaction{masterdb};
};

// Module-wide values, filled by the runner and cleared when the library is unloaded.
extern Tfrm_dm* frm_dm;
extern QString userid;
extern QString nokant;
extern QString extra;
extern core::DateTimeValue tglsek;
