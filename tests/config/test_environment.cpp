// A core application for the whole run (the program directory comes from it), and a profile that
// points away from the user's settings before any test starts.
#include "profile.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        CProfile::SetStorageRoot(m_dir->path());
    }
    void TearDown() override {
        m_dir.reset();
        m_app.reset();
    }

private:
    int m_argc = 1;
    char m_name[32] = "scrivolo_config_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<QTemporaryDir> m_dir;
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
