#pragma once
// Writes the lines of a save into tra_detl. Once the save cleared its lines, each line
// is written over the stored one under its number, and one sent again unchanged (most
// of them when a pending transaction is changed) is left as it is: no new record
// version, no index entry, no page to write at the commit. The stored lines not sent
// again go at finish().
#include <map>

#include "core/db/database.h"
#include "open_save.h"

namespace service {

class LineStore {
  public:
    // Prepares the statement in `tr`, which must outlive this.
    LineStore(core::db::Transaction& tr, QString notran);
    // The stored lines go at finish(), but for those written from now on.
    void clear();
    void write(int nourut, const KeptLine& line);
    void finish();

  private:
    core::db::Transaction& tr_;
    const QString notran_;
    core::db::Query write_;
    bool cleared_ = false;
    // Since clear(): the stored lines as read, until written over.
    std::map<int, core::db::Row> stored_;
};

} // namespace service
