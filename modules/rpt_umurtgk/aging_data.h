#pragma once
// The aging report's data: the answer of the web service read into the window's values and
// the rows of RxMemData, typed by field and cut to the fields' widths.
#include <QList>
#include <QString>

#include <string>

#include "core/answer.h"
#include "core/formats.h"
#include "core/ui/mem_table.h"

namespace rpt_umurtgk {

// RxMemData: 17 fields, in the order of requests::dataKeys.
QList<ui::FieldDef> rxMemDataFields();

struct AgingHeading {
    core::DateTimeValue tglsek = 0;
    QString nmlemb, nmkant;
};

// Reads the whole answer (its text, read straight: a large branch answers tens of
// thousands of accounts) first: a tglsek that is no date, a missing member or a value its
// field cannot take throws, and `rows` and `heading` keep what they held. An empty date or
// number of an element is an empty cell. The rows keep the answer's order.
void loadAgingData(const std::string& answer, AgingHeading& heading, ui::MemTable& rows);

} // namespace rpt_umurtgk
