#pragma once
// Each test file registers its test class here; main.cpp runs them all.
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

using TestFactory = std::function<QObject*()>;

inline std::vector<TestFactory>& testClasses() {
    static std::vector<TestFactory> classes;
    return classes;
}

template <class T> struct RegisterTest {
    RegisterTest() {
        testClasses().push_back([] { return new T; });
    }
};

#define REGISTER_TEST(Class) static RegisterTest<Class> register##Class
