#include "line_store.h"

#include <array>

namespace service {

using core::db::Query;
using core::db::Row;
using core::db::Transaction;
using core::db::Value;

namespace {

// The columns of a line, as written and as read back.
constexpr std::array<const char*, 24> kColumns = {
    "notran", "nourut", "idanggota", "nompyd", "debdrp", "crelwk", "creskr", "cre4pr",
    "crekbj", "creasu", "crepkk",    "cremgn", "cremgo", "crebuk", "crebrc", "conbyr",
    "deblwk", "debskr", "deb4pr",    "debmgo", "debbrc", "debmqs", "absens", "ketera"};
constexpr size_t kKetera = 23; // the one text not padded to its length

QString columnList(const char* prefix) {
    QStringList names;
    for (const char* name : kColumns)
        names << QLatin1String(prefix) + QLatin1String(name);
    return names.join(", ");
}

std::array<Value, kColumns.size()> valuesOf(const QString& notran, int nourut, const KeptLine& k) {
    const MemberLine& l = k.line;
    return {notran,
            nourut,
            l.idanggota,
            k.nompyd.isEmpty() ? Value() : Value(k.nompyd),
            k.debdrp,
            l.crelwk,
            l.creskr,
            l.cre4pr,
            l.crekbj,
            l.credpp,
            k.paid.principal,
            k.paid.margin,
            k.paid.savings,
            l.crebuk,
            l.crebrc,
            k.paid.count,
            l.deblwk,
            l.debskr,
            l.deb4pr,
            l.debmgo,
            l.debbrc,
            l.debmqs,
            l.absens.isEmpty() ? Value() : Value(l.absens),
            l.ketera};
}

QString withoutPadding(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// Whether the stored row holds exactly what would be written.
bool same(const Row& stored, const std::array<Value, kColumns.size()>& values) {
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const Value& a = stored.at(i);
        const Value& b = values[i];
        if (a.isNull() || b.isNull()) {
            if (a.isNull() != b.isNull()) return false;
        } else if (b.type() == Value::Type::Text) {
            if (a.type() != Value::Type::Text) return false;
            if (i == kKetera ? a.toText() != b.toText()
                             : withoutPadding(a.toText()) != withoutPadding(b.toText()))
                return false;
        } else if (a.type() == Value::Type::Text || a.toDouble() != b.toDouble()) {
            return false;
        }
    }
    return true;
}

} // namespace

LineStore::LineStore(Transaction& tr, QString notran)
    : tr_(tr), notran_(std::move(notran)),
      write_(tr, "update or insert into tra_detl (" + columnList("") + ") values (" +
                     columnList(":") + ") matching (notran, nourut)") {}

void LineStore::clear() {
    cleared_ = true;
    stored_.clear();
    for (Row& r : tr_.select("select " + columnList("") + " from tra_detl where notran = :notran",
                             {{"notran", notran_}}))
        stored_[int(r[1].toInt())] = std::move(r);
}

void LineStore::write(int nourut, const KeptLine& line) {
    const auto values = valuesOf(notran_, nourut, line);
    if (auto at = stored_.find(nourut); at != stored_.end()) {
        const bool unchanged = same(at->second, values);
        stored_.erase(at); // what it holds from now on is what was written last
        if (unchanged) return;
    }
    for (size_t i = 0; i < kColumns.size(); ++i)
        write_.setParam(QLatin1String(kColumns[i]), values[i]);
    try {
        write_.execute();
    } catch (const core::db::DbError& e) {
        constexpr long kDuplicateKey = -803;
        constexpr long kLockConflict = 335544345L; // isc_lock_conflict
        if (e.sqlCode() != kDuplicateKey) throw;
        // Only another transaction still writing this transaction's lines holds the key:
        // the same save's lines written ahead by an instance of the service it left (the
        // proxy moved it), until that one gives up. A conflict that passes, not an error.
        throw core::db::DbError(e.status(), e.statementLine(), e.sqlCode(), kLockConflict);
    }
}

void LineStore::finish() {
    if (!cleared_ || stored_.empty()) return;
    // What is left of the stored lines was not written over: no other transaction adds
    // lines to a transaction while its save is held.
    Query remove(tr_, "delete from tra_detl where notran = :notran and nourut = :nourut");
    for (const auto& [nourut, row] : stored_) {
        remove.setParam("notran", notran_);
        remove.setParam("nourut", nourut);
        remove.execute();
    }
}

} // namespace service
