#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>

namespace rcterm {
namespace {

// A second copy in a thread of its own: it blocks while it waits for the answer, and the
// running copy must answer from this thread's event loop.
std::future<bool> AskFromSecondCopy(const ProgramDescription& description) {
    return std::async(std::launch::async, [&description] {
        SingleInstance second(description);
        return second.AskRunningCopyToFront();
    });
}

// Each test program gets its own runtime folder, so the tests never meet a real running copy
// or another test run.
class SingleInstanceTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        runtime_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(runtime_->isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());
    }
    static void TearDownTestSuite() { runtime_.reset(); }

    inline static std::unique_ptr<QTemporaryDir> runtime_;
};

TEST_F(SingleInstanceTest, OneCopyOfEachProgram) {
    SingleInstance serial(SerialProgram());
    SingleInstance secondSerial(SerialProgram());
    SingleInstance usb(UsbProgram());
    SingleInstance secondUsb(UsbProgram());
    EXPECT_TRUE(serial.TryAcquire());
    EXPECT_TRUE(usb.TryAcquire());
    EXPECT_FALSE(secondSerial.TryAcquire());
    EXPECT_FALSE(secondUsb.TryAcquire());
    EXPECT_TRUE(serial.LockFilePath().startsWith(runtime_->path()));
}

TEST_F(SingleInstanceTest, SecondCopyBringsOnlyItsOwnProgramToTheFront) {
    SingleInstance serial(SerialProgram());
    SingleInstance usb(UsbProgram());
    ASSERT_TRUE(serial.TryAcquire());
    ASSERT_TRUE(usb.TryAcquire());
    QSignalSpy serialAsked(&serial, &SingleInstance::bringToFrontRequested);
    QSignalSpy usbAsked(&usb, &SingleInstance::bringToFrontRequested);

    std::future<bool> answered = AskFromSecondCopy(SerialProgram());
    ASSERT_TRUE(serialAsked.wait(5000));
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(answered.get());
    EXPECT_EQ(serialAsked.count(), 1);
    EXPECT_EQ(usbAsked.count(), 0);
}

TEST_F(SingleInstanceTest, ANewCopyTakesOverOnceTheFirstHasEnded) {
    {
        SingleInstance first(UsbProgram());
        ASSERT_TRUE(first.TryAcquire());
    }
    SingleInstance next(UsbProgram());
    ASSERT_TRUE(next.TryAcquire());
    QSignalSpy asked(&next, &SingleInstance::bringToFrontRequested);
    std::future<bool> answered = AskFromSecondCopy(UsbProgram());
    EXPECT_TRUE(asked.wait(5000));
    EXPECT_TRUE(answered.get());
}

TEST_F(SingleInstanceTest, LeftoversOfACrashedCopyDoNotBlock) {
    SingleInstance running(SerialProgram());
    // A copy that dies holding the lock leaves its lock file and its socket name behind.
    EXPECT_EXIT(
        {
            QLockFile lock(running.LockFilePath());
            std::_Exit(lock.tryLock(0) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    ASSERT_TRUE(QFile::exists(running.LockFilePath()));
    QFile socketLeftover(running.ServerPath());
    ASSERT_TRUE(socketLeftover.open(QIODevice::WriteOnly));
    socketLeftover.close();

    ASSERT_TRUE(running.TryAcquire());
    QSignalSpy asked(&running, &SingleInstance::bringToFrontRequested);
    std::future<bool> answered = AskFromSecondCopy(SerialProgram());
    EXPECT_TRUE(asked.wait(5000));
    EXPECT_TRUE(answered.get());
}

TEST_F(SingleInstanceTest, AskingWithoutARunningCopyGivesUp) {
    SingleInstance second(SerialProgram());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(second.AskRunningCopyToFront());
    EXPECT_LT(timer.elapsed(), 30000);
}

}  // namespace
}  // namespace rcterm
