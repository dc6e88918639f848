#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One QApplication for a whole test program: widgets need it, and so does
// QTextDocument for its fonts. CTest runs every test on the offscreen
// platform; a test program started by hand falls back to it too.
class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "pn2000_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace
