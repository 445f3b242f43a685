#pragma once
// Reading and writing entered transactions in a branch database: the member rows of
// a group or of a transaction, and the header and member lines of a save.

#include <QDate>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/db/database.h"

namespace service {

// The branch's state that decides whether entries may change.
QDate branchDate(core::db::Transaction& tr);
bool dayClosed(core::db::Transaction& tr);

// Throws HttpError 409 when the transaction is authorised already; returns whether
// its header exists.
bool requirePending(core::db::Transaction& tr, const QString& notran);

// The member rows of set_inptran: the group's members (empty notran) or the lines of
// the transaction, every row with all members of the answer.
nlohmann::json memberRows(core::db::Transaction& tr, const QString& iddesa,
                          const QString& idmajelis, const QString& notran);

struct MemberLine {
    QString notran;
    int nourut = 0;
    QString idanggota, nompyd, fldrop, absens, ketera;
    double crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, credpp = 0, crebuk = 0, crebrc = 0;
    double deblwk = 0, debskr = 0, deb4pr = 0, debmgo = 0, debbrc = 0, debmqs = 0;
    int conbyr = 0;
};

// Stores one member line: the disbursement amount from fldrop and the installment
// parts from conbyr. Throws HttpError 400 for a member or financing that does not fit.
void storeLine(core::db::Transaction& tr, const MemberLine& line);

} // namespace service
