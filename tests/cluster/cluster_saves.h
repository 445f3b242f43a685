#pragma once
// What each client of the cluster test saves: client c, transaction t, round r (round 0
// a new transaction, the later ones changing it while it is pending). The client sends
// these values and the test reads them back from the branch database.
#include <string>

namespace clustertest {

// The tag of a save, stored as the remark of each of its lines.
inline std::string tagOf(int client, int transaction, int round) {
    return "c" + std::to_string(client) + "t" + std::to_string(transaction) + "r" +
           std::to_string(round);
}

// The Tab.Skr deposit of line `nourut` of that save (a whole amount, unlike any other).
inline double depositOf(int client, int transaction, int round, int nourut) {
    return 1000.0 * (client + 1) + 100.0 * transaction + 10.0 * round + nourut;
}

} // namespace clustertest
