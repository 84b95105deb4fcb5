// The in-memory backend for tests and command-line tools: records what the program shows and
// answers with scripted replies.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

namespace headless {

struct RecordedMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

class HeadlessBackend : public platform::Backend {
public:
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) override;

    std::vector<RecordedMessageBox> messageBoxes;
    int messageBoxAnswer = IDOK;
};

// The backend that is current when no other was installed.
HeadlessBackend& DefaultBackend();

}  // namespace headless
