#pragma once
// Setting up the central database for a data folder: the offices are the branch
// databases found under Cabang/ (their office code and name read from each), the
// closed years the folders under Cabanglalu/, and the users the demo users.
#include "central.h"
#include "config.h"

namespace service {

std::vector<Office> findOffices(const Config& config);
std::vector<QString> findClosedYears(const Config& config);
// The users the branch databases know (their sec_user), as demo users with the
// password "demo", so that the demo data's own inputters can sign in too.
std::vector<DemoUser> findBranchUsers(const Config& config);
// Creates the central database unless it can be opened; the data folder must be
// readable from here (the offices and years are found in it).
// Returns true when it was created.
bool createCentralIfMissing(const Config& config);

} // namespace service
