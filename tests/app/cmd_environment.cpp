// Message boxes of the app tests never block: every test program of this folder
// starts with a hook that answers OK and remembers the boxes. Tests that want to look
// at the boxes install their own hook.
#include "platform/afx.h"
#include <gtest/gtest.h>

namespace {
int AnswerOk(LPCSTR, LPCSTR, UINT) { return IDOK; }

class HeadlessBoxes : public ::testing::Environment {
public:
    void SetUp() override { NXSetMessageBoxTestHook(AnswerOk); }
};

const auto* const g_headless = ::testing::AddGlobalTestEnvironment(new HeadlessBoxes);
}  // namespace
