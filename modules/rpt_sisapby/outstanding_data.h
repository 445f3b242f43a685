#pragma once
// The outstanding report's data and its filter dialog's lists, read from the branch database.
#include <vector>

#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/ui/mem_table.h"
#include "filter.h"

namespace rpt_sisapby {

// cds_outstanding: the report's columns, as the server names them.
QList<ui::FieldDef> outstandingFields();

// One item of a filter list: its id as the column reads it and its name.
struct ListItem {
    QString id, name;
};

class OutstandingData {
  public:
    explicit OutstandingData(core::db::Transaction& tr) : tr_(tr) {}

    // NMLEMB, TGLSEK, NMKANT; nulls when a heading table is empty.
    core::db::Row heading();

    // Every running financing the filter accepts, in the report's order, with the columns
    // of outstandingFields().
    std::vector<core::db::Row> rows(const OutstandingFilter& filter);
    // Empties the table and fills it with rows(filter); on an error the table is unchanged.
    void fill(ui::MemTable& table, const OutstandingFilter& filter);

    std::vector<ListItem> districts();
    std::vector<ListItem> products();
    // The villages of the given districts and the groups of the given villages, by id.
    // No id gives no item.
    std::vector<ListItem> villagesOf(const QStringList& districtIds);
    std::vector<ListItem> groupsOf(const QStringList& villageIds);

  private:
    std::vector<ListItem> items(const QStringList& sql, const QStringList& parentIds);
    core::db::Transaction& tr_;
};

} // namespace rpt_sisapby
