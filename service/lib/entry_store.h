#pragma once
// Reading and writing entered transactions in a branch database: the member rows of
// a group or of a transaction, and the header and member lines of a save.

#include <optional>
#include <string>

#include <QDate>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/db/database.h"

namespace service {

// The branch's state that decides whether entries may change.
QDate branchDate(core::db::Transaction& tr);
bool dayClosed(core::db::Transaction& tr);

// A transaction's header as a save needs it. flotor: "D" a draft (being saved, not
// listed for authorisation), "T" pending, "Y" authorised.
struct Header {
    QString flotor, idinpt, idmajelis;
    bool draft() const { return flotor == QLatin1String("D"); }
};
std::optional<Header> header(core::db::Transaction& tr, const QString& notran);

// The header of a transaction the user may change: none (a new one), or a draft or
// pending one of that inputter. 409 for an authorised one, 403 for another inputter's.
std::optional<Header> changeableHeader(core::db::Transaction& tr, const QString& notran,
                                       const QString& userid);
// The draft of a save in progress; 409 when the transaction is no draft.
Header draftHeader(core::db::Transaction& tr, const QString& notran);

// The member rows of set_inptran as the answer's JSON text: the group's members (empty
// notran) or the lines of the transaction, every row with all members of the answer.
std::string memberRows(core::db::Transaction& tr, const QString& iddesa, const QString& idmajelis,
                       const QString& notran);

// The lines the transaction holds: exactly `lines` of them, each member once and of the
// transaction's group. HttpError 400 naming what does not fit.
void checkStoredLines(core::db::Transaction& tr, const QString& notran, const Header& header,
                      int lines);
// The draft becomes pending.
void makePending(core::db::Transaction& tr, const QString& notran);

} // namespace service
