#pragma once
// Reading and writing entered transactions in a branch database: the member rows of
// a group or of a transaction, and the header and member lines of a save.

#include <optional>
#include <string>

#include <QDate>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "core/db/database.h"
#include "http_error.h"

namespace service {

struct HeaderValues;

// The branch's state that decides whether entries may change.
QDate branchDate(core::db::Transaction& tr);
bool dayClosed(core::db::Transaction& tr);
// What the numbers the branch draws now begin with: the office and the system date as
// yymmdd (pgen_notran).
QString numberPrefix(core::db::Transaction& tr);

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
// The header a save completes, locked: a draft or a pending transaction. 409 when it
// was deleted meanwhile (saying so) or authorised.
Header savedHeader(core::db::Transaction& tr, const QString& notran);
// Whether the transaction holds member lines.
bool hasLines(core::db::Transaction& tr, const QString& notran);
// The user's drafts: new transactions whose save has not completed.
QStringList drafts(core::db::Transaction& tr, const QString& idinpt);

// The member rows of set_inptran as the answer's JSON text: the group's members (empty
// notran) or the lines of the transaction, every row with all members of the answer.
// The limits leave out what the members' other pending and draft transactions take
// (pending_use.h): all of them for the group's members but `exceptNotran`, all but the
// transaction itself for its lines.
std::string memberRows(core::db::Transaction& tr, const QString& iddesa, const QString& idmajelis,
                       const QString& notran, const QString& exceptNotran = {});

// The lines the transaction holds: exactly `lines` of them, each member once and of the
// transaction's group. HttpError 400 naming what does not fit.
void checkStoredLines(core::db::Transaction& tr, const QString& notran, const Header& header,
                      int lines);
// The header takes the values of its save and the transaction becomes pending.
void completeHeader(core::db::Transaction& tr, const QString& notran, const HeaderValues& values);
// 409 naming the transaction, which was deleted before its save completed.
HttpError deletedWhileSaved(const QString& notran);

} // namespace service
