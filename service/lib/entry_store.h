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

struct MemberLine {
    QString notran;
    int nourut = 0;
    QString idanggota, nompyd, fldrop, absens, ketera;
    double crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, credpp = 0, crebuk = 0, crebrc = 0;
    double deblwk = 0, debskr = 0, deb4pr = 0, debmgo = 0, debbrc = 0, debmqs = 0;
    int conbyr = 0;
};

// Throws HttpError 400 naming the key when the line does not fit the transaction: an
// unknown attendance code, a member outside the transaction's group, a member already
// on another line, a line number already holding another member.
void checkLine(core::db::Transaction& tr, const MemberLine& line, const Header& header);

// Stores one member line: the disbursement amount from fldrop and the installment
// parts from conbyr. Throws HttpError 400 for a member or financing that does not fit.
void storeLine(core::db::Transaction& tr, const MemberLine& line);

// Ends a save: the draft holds exactly `lines` lines, each member once and of the
// transaction's group, and becomes pending. HttpError 400 naming what does not fit.
void completeSave(core::db::Transaction& tr, const QString& notran, const Header& header,
                  int lines);

} // namespace service
