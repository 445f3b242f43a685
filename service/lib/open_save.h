#pragma once
// A save between its header and its completing request, kept in the service's memory.
// The header reads the group once (its members with their financings, the attendance
// codes, the lines the transaction holds already); each line is checked against that
// and kept; the completing request writes every kept line and makes the transaction
// pending in one database transaction. A save that never completes therefore leaves
// its draft header only, and a line costs no database work of its own.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <QDate>
#include <QString>

#include "change_watch.h"
#include "core/db/database.h"
#include "core/instalment.h"
#include "http_error.h"
#include "pending_use.h"

namespace service {

// 409 for a request of a save that the session does not hold (or whose header is no
// draft any more).
inline HttpError notSavedBySession(const QString& notran) {
    return HttpError(409, QStringLiteral("Transaksi %1 tidak sedang disimpan oleh sesi ini; simpan "
                                         "lagi dari awal. (header belum dikirim)")
                              .arg(notran));
}

// One post_detl as it arrives.
struct MemberLine {
    QString notran;
    int nourut = 0;
    QString idanggota, nompyd, fldrop, absens, ketera;
    double crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, credpp = 0, crebuk = 0, crebrc = 0;
    double deblwk = 0, debskr = 0, deb4pr = 0, debmgo = 0, debbrc = 0, debmqs = 0;
    int conbyr = 0;
};

// A line as the save keeps it once checked: with its financing and the amounts worked
// out from it.
struct KeptLine {
    MemberLine line;
    QString nompyd;
    double debdrp = 0;
    core::Instalment paid;
};
class LineWriter;

// What the lines of a save are checked against, read with its header and again by its
// completion.
struct SaveGroup {
    struct Financing {
        QString nompyd, stspyd;
        double plafon = 0, angpkk = 0, angmgn = 0, angmgo = 0, salpkk = 0, salmgn = 0;
        int salcnt = 0;
    };
    // A member of the group: all its financings by number, whether it has left the
    // cooperative, its savings balances (turned positive).
    struct Member {
        std::vector<Financing> financings;
        bool left = false;
        SavingsAmounts savings{};
    };
    // Every member of the group, left ones too.
    using Members = std::map<QString, Member>;
    // The members of groups kept while the branch's change log shows no change.
    using KeptMembers = ChangeCache<std::shared_ptr<const Members>>;

    QString idmajelis;
    std::shared_ptr<const Members> members = std::make_shared<Members>();
    // What the members' other pending and draft transactions take (read for each save,
    // never kept: it leaves out the transaction being saved).
    PendingUses pending;
    std::set<QString> attendanceCodes;
    // The lines the transaction holds in the database: line number, member; when not
    // read yet, read once a line needs them (most saves clear them first).
    std::map<int, QString> storedLines;
    bool storedRead = true;

    // `stored`: the transaction has a header already, and so maybe lines.
    static SaveGroup read(core::db::Transaction& tr, KeptMembers& kept, const QString& idmajelis,
                          const QString& notran, bool stored);
    static std::map<int, QString> readStoredLines(core::db::Transaction& tr, const QString& notran);
    // The members a load of the group lists: those who have not left.
    int listedMembers() const;
};

// A header as its post_mast sent it. The stored header changes with the save's
// completion only, so that a pending transaction saved again stays as it was until then.
struct HeaderValues {
    QString norefs;
    QDate tglbyr;
    QString iddesa, idmajelis, kdtelr;
};

class OpenSave {
  public:
    OpenSave() = default;
    ~OpenSave();
    // Serialises the requests of one save (a repeated click sends one twice at once).
    std::mutex& mutex() { return mutex_; }

    // The header was accepted: the lines are checked against `group` from now on, and the
    // completion stores `header`. Lines kept before stay (a header sent again within one
    // save).
    void setGroup(SaveGroup group);
    void setHeader(HeaderValues header) { header_ = std::move(header); }
    const HeaderValues& header() const { return header_; }
    // The group the lines are checked against (valid once open()).
    const SaveGroup& group() const { return *group_; }
    // Lines are taken: the header was stored and the save is not over.
    bool open() const { return group_.has_value() && !ended_; }
    // Whether the stored lines go at completion (the lines kept are then all there is).
    bool cleared() const { return cleared_; }
    // The save is over (completed, deleted, given up); may be called without the mutex.
    void end();
    // A writer may write this save's lines ahead: it has no lines yet, nor a writer.
    bool mayWriteAhead();
    // From now on the lines are also written ahead by `writer` (line_writer.h).
    void writeAhead(std::shared_ptr<LineWriter> writer);
    // What the writer holds (none when it gave up or there is none); it writes no more.
    std::shared_ptr<LineWriter> stopWritingAhead();
    // del_detl: the transaction's stored lines and those kept so far go.
    void clearLines();
    // Checks the line and keeps it in place of the one under its line number. HttpError
    // 400 naming the key: an unknown attendance code, an unknown member (`groupOf`
    // tells the group of a member outside this one, none for an unknown member), a
    // member of another group, a member on another line, a line number holding another
    // member, a financing of another member, a disbursement or installments without
    // such a financing, a disbursement another pending transaction takes, a withdrawal
    // beyond the balance left once the member's other pending transactions are taken
    // (pending_use.h). Installments are capped at what is left of the financing then.
    // `storedLines` reads the transaction's stored lines when they were not read with
    // the header (it may throw; nothing has changed then).
    void keep(const MemberLine& line,
              const std::function<std::optional<QString>(const QString&)>& groupOf,
              const std::function<std::map<int, QString>()>& storedLines = {});
    // The completion checks every kept line again, and works its amounts out again,
    // against `group` as its own transaction reads it: a member may have moved or a
    // financing changed since the header. A member now outside the group is left to
    // the whole-save checks, which name its line. On HttpError nothing changes. True
    // when every kept line stays as it was.
    bool recheck(SaveGroup group);
    // Writes the kept lines (after removing the stored ones once the lines were cleared).
    void write(core::db::Transaction& tr, const QString& notran) const;
    // Once the lines were cleared the kept ones are all the transaction holds: checks
    // them as a whole against the header's group and the count announced (HttpError 400
    // as checkStoredLines) and answers true. False when the stored lines must be read.
    bool checkWhole(const QString& idmajelis, int lines) const;

  private:
    using Kept = KeptLine;
    // What the transaction holds once the kept lines are written, both ways round.
    void countLines();

    std::mutex mutex_;
    std::atomic<bool> ended_ = false;
    std::optional<SaveGroup> group_;
    HeaderValues header_;
    bool cleared_ = false;
    std::map<int, Kept> kept_;
    std::map<int, QString> memberOn_; // line number -> member
    std::map<QString, int> lineOf_;   // member -> line number
    std::mutex writerMutex_;          // end() comes without the save's mutex
    std::shared_ptr<LineWriter> writer_;
};

} // namespace service
