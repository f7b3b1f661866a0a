// One QApplication for the whole test program, on the offscreen platform unless another is chosen,
// and a profile that points away from the user's settings before any test starts. Every test
// program that needs Qt includes this header; the environment registers once per program.
#pragma once

#include "frame.h"
#include "profile.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace gui_test {

// The folder that the profile points at between tests, so that nothing ever reaches the user's
// own settings, even a test that forgets its own folder.
inline QString& FallbackSettingsRoot() {
    static QString root;
    return root;
}

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        m_settings = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_settings->isValid());
        FallbackSettingsRoot() = m_settings->path();
        CProfile::SetStorageRoot(FallbackSettingsRoot());
        // A test drives its windows at its own pace, a sanitizer's pace too: views rest only where
        // a test asks them to.
        CMDIFrameWnd::SetDefaultRestDelay(-1);
    }
    void TearDown() override {
        m_settings.reset();
        m_app.reset();
    }

private:
    char m_name[24] = "scrivolo_tests";
    char* m_argv[2] = {m_name, nullptr};
    int m_argc = 1;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QTemporaryDir> m_settings;
};

// One registration per program, whichever of its files include this header.
inline testing::Environment* const g_pQtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace gui_test
