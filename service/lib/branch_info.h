#pragma once
// What the service reads from a branch database about the branch itself.
#include <QDate>
#include <QString>

#include "db_pool.h"

namespace service {

struct OfficeHeader {
    QString nokant, nmkant, alamt1, alamt2, nmlemb, notelp;
    QDate tglsek;
};

OfficeHeader officeHeader(DbPool& pool);
// Makes the user known to the branch (its user table), so that the branch's own
// programs can show who entered a transaction.
void registerBranchUser(DbPool& pool, const QString& userid, const QString& nmuser);

} // namespace service
