#pragma once
// Indonesian names for the demo data, chosen by number so that a seed gives the
// same names every time.
#include <QString>

namespace demodata::names {

QString district(int n);
QString village(int n);
QString group(int n);        // "REMBUG MAWAR 01" ...
QString member(int n);       // at most 30 characters, upper case
QString officerUser(int n);  // user id of a field officer, at most 10 characters
QString officerName(int n);

} // namespace demodata::names
