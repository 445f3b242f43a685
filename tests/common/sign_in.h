#pragma once
// The shell's sign-in against a running web service, for tests and benchmarks that call the
// branch endpoints: a reset of the sign-on, then the user check opens the session of this
// process (the core web client keeps it) and the sign-on marks it. wivsar.ini must already point at
// the service.
#include <QString>

#include "core/web_client.h"

inline bool signInToService(const QString& userid, const QString& password, const QString& nokant) {
    // "Reset Sign In" first: a user still signed on from an earlier run gets no session.
    core::fetchJson("/login/upd_signos.php",
                    {{"userid", userid}, {"paswrd", password}, {"signos", "T"}, {"nokant", ""}},
                    false);
    core::QueryPairs user = {{"userid", userid}, {"paswrd", password}, {"nokant", nokant}};
    if (!core::fetchJson("/login/cek_user.php", user, false).field("ada").boolean()) return false;
    user.insert(user.begin() + 2, {"signos", "Y"});
    core::fetchJson("/login/upd_signos.php", user, false);
    return true;
}
