#pragma once
// What the window tests share: every message box recorded and answered with OK.
#include <vector>

#include "core/ui/dialogs.h"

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
