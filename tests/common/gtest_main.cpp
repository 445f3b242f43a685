// The main of every GoogleTest program of the project.
//
// GoogleTest reports the tests of a suite whose SetUpTestSuite failed as skipped (and
// exits with 1), and CTest counts any output with "[  SKIPPED ]" as a skip, whatever
// the exit code: such a failure would show as a green skip. Here each of those tests
// fails instead, so only a real skip reads as one.
#include <gtest/gtest.h>

namespace {

class FailedSuiteSetUp : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const ::testing::TestSuite* suite =
            ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << "not run: the set-up of " << suite->name() << " failed (see above)";
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailedSuiteSetUp);
    return RUN_ALL_TESTS();
}
