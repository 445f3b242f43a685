#pragma once
// Fills an in-memory table from a list the web service answered, so that no window
// writes that loop by hand.
#include <functional>

#include <QStringList>

#include "core/answer.h"
#include "mem_table.h"

namespace ui {

// Called once per element, after its row has been appended and filled.
using AnswerRowVisitor = std::function<void(const core::Answer& element)>;

// Empties the table (close and open) and appends one row per element of `rows`, in
// order. Field i takes the element's member members[i]; with no names given, each field
// takes the member of its own name in upper case (IDDESA for iddesa). Values are read by
// the field's type: text as it stands (cut to the width), numbers from JSON numbers or
// numeric texts, dates from the service's date texts; a null or empty number or date
// stays empty. `rows` must be an array (an "items" lookup on a bare array yields it).
// A missing member or an unreadable value throws, leaving the rows appended so far.
void fillFromAnswer(MemTable& table, const core::Answer& rows, const QStringList& members = {},
                    const AnswerRowVisitor& each = {});

// The rows fillFromAnswer would append, read whole for MemTable::assign (one reset instead
// of a signal per value, for long lists); throws before any table is touched.
std::vector<std::vector<QVariant>> readAnswerRows(const QList<FieldDef>& fields,
                                                  const core::Answer& rows,
                                                  const QStringList& members = {});

// The same rows of the list member `list` of an answer's root object, read straight from
// the answer's text (core::readAnswerList) for lists too long to be held as a tree first;
// `root` gets the root object's other members.
std::vector<std::vector<QVariant>>
readAnswerListRows(const QList<FieldDef>& fields, const std::string& text, const QString& source,
                   const QString& list, const QStringList& members, core::AnswerMembers& root);

} // namespace ui
