#pragma once
// Each window test file registers its class here; gui_main.cpp runs them all.
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#include "core/ui/dialogs.h"

inline std::vector<std::function<QObject*()>>& reportsTestClasses() {
    static std::vector<std::function<QObject*()>> classes;
    return classes;
}

template <class T> struct RegisterReportsTest {
    RegisterReportsTest() {
        reportsTestClasses().push_back([] { return new T; });
    }
};

#define REGISTER_REPORTS_TEST(Class) static RegisterReportsTest<Class> register##Class

// Records every message box and answers it with OK.
struct BoxRecorder {
    std::vector<ui::MessageRequest> boxes;
    BoxRecorder() {
        ui::setResponder([this](const ui::MessageRequest& box) {
            boxes.push_back(box);
            return int(ui::Ok);
        });
    }
    ~BoxRecorder() { ui::setResponder({}); }
};
