#pragma once
// The shell's sign-in against a running web service, for tests and benchmarks that call the
// branch endpoints: a reset of the sign-on, then the user check opens the session of this
// process (the core web client keeps it) and the sign-on marks it. wivsar.ini must already point at
// the service.
#include <QString>

#include "core/web_client.h"

// "Reset Sign In": the user is marked signed off.
inline void signOffFromService(const QString& userid, const QString& password) {
    core::fetchJson("/login/upd_signos.php",
                    {{"userid", userid}, {"paswrd", password}, {"signos", "T"}, {"nokant", ""}},
                    false);
}

inline bool signInToService(const QString& userid, const QString& password, const QString& nokant) {
    // A user still signed on from an earlier run gets no session: reset first.
    signOffFromService(userid, password);
    core::QueryPairs user = {{"userid", userid}, {"paswrd", password}, {"nokant", nokant}};
    if (!core::fetchJson("/login/cek_user.php", user, false).field("ada").boolean()) return false;
    user.insert(user.begin() + 2, {"signos", "Y"});
    core::fetchJson("/login/upd_signos.php", user, false);
    return true;
}
