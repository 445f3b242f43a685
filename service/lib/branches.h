#pragma once
// Choosing the branch database from `namadb`: "Cabang/" + the database name of a known
// office (the running book year) or "Cabanglalu/" + a closed year + "/" + such a name.
// Anything else is refused before a file is touched, so a value can never lead outside
// the data folder.
#include <map>
#include <mutex>
#include <optional>

#include <QString>

#include "central.h"
#include "db_pool.h"

namespace service {

struct Branch {
    QString namadb;   // as sent
    QString database; // prefix + namadb
    bool closedYear = false;
    QString nokant; // the office whose database it is
};

class Branches {
  public:
    Branches(QString prefix, Central& central, DbPools& pools)
        : prefix_(std::move(prefix)), central_(central), pools_(pools) {}

    // Throws HttpError 400 for a malformed or unknown namadb; `memoryOnly`: NotInMemory
    // where the central lists would be read again.
    Branch resolve(const QString& namadb, bool memoryOnly = false);
    DbPool& pool(const Branch& branch) { return pools_.get(branch.database); }

  private:
    std::optional<Branch> known(const QString& namadb);
    void reload();

    QString prefix_;
    Central& central_;
    DbPools& pools_;
    std::mutex mutex_;
    std::map<QString, Branch> known_; // by namadb, only the well-formed ones
};

} // namespace service
