// The outstanding filter without a database: ids from item texts and the AND of the lists.
#include <gtest/gtest.h>

#include "filter.h"

using namespace rpt_sisapby;

namespace {

// The item texts come from itemText, which pads the id with blanks to the width and then appends "
// - " and the name, so "32" at the district width becomes "32   - X". idsOf takes back the first
// width characters, so the padding stays in the id: "IJ" comes back as "IJ ".
TEST(OutstandingFilter, IdsAreTheLeadingCharactersOfTheItems) {
    EXPECT_EQ(idsOf({"3201 - CIBINONG", "3202 - CITEUREUP"}, kDistrictIdWidth),
              QStringList({"3201", "3202"}));
    EXPECT_EQ(idsOf({itemText("IJ", kProductIdWidth, " IJARAH ")}, kProductIdWidth),
              QStringList({"IJ "}));
    EXPECT_EQ(itemText("32", kDistrictIdWidth, "X"), "32   - X");
    EXPECT_TRUE(idsOf({}, kGroupIdWidth).isEmpty());
}

// An empty list places no condition. A non-empty list must hold the matching field of the key, so
// several lists act as an AND. The padded "IJ " still selects nur, whose product is "IJ", while
// the empty id matches none of the three keys.
TEST(OutstandingFilter, EveryNonEmptyListMustHoldTheKey) {
    const FinancingKeys siti{"MBU", "01010001", "320101", "3201"};
    const FinancingKeys nur{"IJ", "01010002", "320102", "3201"};
    // The orphan has no village, district or group, so any list on those rejects it, while a
    // product list alone can still accept it.
    const FinancingKeys orphan{"MBU", QString(), QString(), QString()};
    const struct {
        const char* name;
        OutstandingFilter filter;
        bool siti, nur, orphan;
    } cases[] = {
        {"no list", {}, true, true, true},
        {"a product", {{"MBU"}, {}, {}, {}}, true, false, true},
        {"a product with the blank of its item", {{"IJ "}, {}, {}, {}}, false, true, false},
        {"a village", {{}, {"320101"}, {}, {}}, true, false, false},
        {"a district", {{}, {}, {"3201"}, {}}, true, true, false},
        {"a village and its district", {{}, {"320102"}, {"3201"}, {}}, false, true, false},
        {"a village outside the district", {{}, {"320201"}, {"3201"}, {}}, false, false, false},
        {"a group and another product", {{"IJ "}, {}, {}, {"01010001"}}, false, false, false},
        {"an empty id", {{""}, {}, {}, {}}, false, false, false},
    };
    // SCOPED_TRACE names the case in each failure, because one table checks all three keys per
    // filter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterMatcher matcher(c.filter);
        EXPECT_EQ(matcher.accepts(siti), c.siti);
        EXPECT_EQ(matcher.accepts(nur), c.nur);
        EXPECT_EQ(matcher.accepts(orphan), c.orphan);
    }
}

// The group ids run from 10000000 to 10004999, so 10004999 is the last one accepted and 10005000
// lies just past the end.
TEST(OutstandingFilter, ManyIds) {
    OutstandingFilter filter;
    for (int i = 0; i < 5000; ++i)
        filter.groups << QString::number(10000000 + i);
    const FilterMatcher matcher(filter);
    EXPECT_TRUE(matcher.accepts({"MBU", "10004999", "x", "y"}));
    EXPECT_FALSE(matcher.accepts({"MBU", "10005000", "x", "y"}));
}

} // namespace
