// Starting the firmware updater from the new-version notice: which build, a stand-in
// in a scratch program folder, and what the user is told when it cannot start.
#include "sonavel/ui/updater_launch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace dq5::ui {
namespace {

class UpdaterLaunchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkpath("Flashwell")); }
    // A stand-in updater that leaves a mark beside itself when it runs.
    QString StandIn(const char* name, bool executable) {
        const QString path = dir.filePath(QString("Flashwell/") + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        f.close();
        if (executable) {
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(UpdaterLaunchTest, TheInterfaceLanguageChoosesTheBuild) {
    EXPECT_EQ(UpdaterPath(dir.path(), 1), dir.filePath("Flashwell/Flashwell-CN"));
    EXPECT_EQ(UpdaterPath(dir.path(), 0), dir.filePath("Flashwell/Flashwell-EN"));
}

TEST_F(UpdaterLaunchTest, StartsTheStandInAndDoesNotWaitForIt) {
    const QString path = StandIn("Flashwell-EN", true);
    EXPECT_EQ(StartUpdater(dir.path(), 0), UpdaterStart::Started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path + ".ran"); }, 10000));
    EXPECT_FALSE(QFile::exists(dir.filePath("Flashwell/Flashwell-CN.ran")));
}

TEST_F(UpdaterLaunchTest, AMissingOrUnstartableUpdaterIsSaid) {
    EXPECT_EQ(StartUpdater(dir.path(), 0), UpdaterStart::Missing);
    EXPECT_EQ(UpdaterMessage(UpdaterStart::Missing, {}, 0),
              "Unable to find the upgrade under the root directory!");
    EXPECT_EQ(UpdaterMessage(UpdaterStart::Missing, {}, 1), "无法找到根目录下升级程序!");

    const QString path = StandIn("Flashwell-CN", false); // not executable
    EXPECT_EQ(StartUpdater(dir.path(), 1), UpdaterStart::Failed);
    EXPECT_TRUE(UpdaterMessage(UpdaterStart::Failed, path, 0).contains(path));
    EXPECT_TRUE(UpdaterMessage(UpdaterStart::Started, path, 0).isEmpty());
}

} // namespace
} // namespace dq5::ui
