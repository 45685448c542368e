/*
 * Tests EventLog writing stamped entries through FolderLogFiles or a stub LogFiles, waiting on its
 * background writer with WaitUntilWritten before checking the files. Cases cover flattening
 * multi-line entries, folder and file permissions, rotation by size with three older files,
 * continuing a file left by an earlier run, and failures that are kept in memory and later counted
 * in the file. Others cover a FIFO where the file should be, a bounded queue behind a stalled
 * writer, and many threads adding at once to a log with no file.
 */
#include "eventlog/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder_log_files.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads in binary so newlines arrive unchanged; a file that cannot be opened gives an empty
// string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only lines ended by '\n' are returned: "a\nb" gives {"a"}, so a trailing partial line shows up
// as missing.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// A fixed stamp makes each written line exactly "T  " followed by the entry text.
std::string Stamp() {
    return "T";
}

// Starting from index 0 asks for every line the log still holds in memory.
std::vector<std::string> AllLines(const EventLog& log) {
    std::uint64_t next = 0;
    return log.LinesSince(next);
}

class EventLogFiles : public testing::Test {
  protected:
    // Two folder levels below the temp folder, so the log itself has to create them.
    fs::path File() const { return folder_.Path() / "state" / "Dravik" / "rcterm-serial.log"; }
    std::unique_ptr<FolderLogFiles> Files() const {
        return std::make_unique<FolderLogFiles>(File().string());
    }

    test::TempFolder folder_{"rcterm-eventlog"};
};

TEST_F(EventLogFiles, EntriesAreStampedLinesAndTheFolderIsMadePrivate) {
    {
        // The inner scope destroys the log before the file is read back.
        EventLog log(Files(), Stamp);
        log.Add("Connected to COM5 (/dev/ttyUSB0) at 115200 baud");
        log.Add(
            "Connecting to COM5 failed: CAN'T OPEN SERIAL LINK...  #[1071]\n"
            "/dev/ttyUSB0: No such file or directory");
        // Expected output shows each break character turned into a " / " separator and the tab
        // into a space, so every entry stays a single line.
        log.Add("Firmware update is allowed \rat 115200 Baud only.\tx");
        ASSERT_TRUE(log.WaitUntilWritten(5s));
        EXPECT_EQ(log.FileName(), File().string());
    }
    const std::vector<std::string> expected = {
        "T  Connected to COM5 (/dev/ttyUSB0) at 115200 baud",
        "T  Connecting to COM5 failed: CAN'T OPEN SERIAL LINK...  #[1071] / /dev/ttyUSB0: No "
        "such file or directory",
        "T  Firmware update is allowed / at 115200 Baud only. x"};
    EXPECT_EQ(SplitLines(ReadText(File())), expected);
    // The folder is owner-only (rwx); the file is owner read and write only.
    EXPECT_EQ(fs::status(File().parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A line that would take the file past the limit goes into a fresh one; the old files move up
// one number, and the one past .3 is dropped. Together they hold the newest lines in order.
TEST_F(EventLogFiles, RotatesAtTheSizeLimitKeepingThreeOlderFiles) {
    EventLogLimits limits;
    limits.rotation.maxBytes = 100;
    constexpr int kLines = 40;  // 13 bytes each: 7 lines a file, so 6 files' worth
    {
        EventLog log(Files(), Stamp, limits);
        for (int i = 10; i < 10 + kLines; ++i) {
            log.Add("line " + std::to_string(i));
        }
        ASSERT_TRUE(log.WaitUntilWritten(5s));
    }
    const std::string base = File().string();
    std::vector<std::string> kept;
    // Oldest file first, so kept lists the lines in the order they were written.
    for (const std::string& name : {base + ".3", base + ".2", base + ".1", base}) {
        ASSERT_TRUE(fs::exists(name)) << name;
        EXPECT_LE(fs::file_size(name), 100U) << name;
        if (name != base) {
            // A rotated file must be full to within one line of the limit: the log rotates only
            // when the next line would not fit.
            EXPECT_GT(fs::file_size(name), 100U - 13U) << name << " holds as much as fits";
        }
        for (const std::string& line : SplitLines(ReadText(name))) {
            kept.push_back(line);
        }
    }
    EXPECT_FALSE(fs::exists(base + ".4"));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), "T  line " + std::to_string(10 + kLines - 1));
    // No gap and no repeat: the oldest lines went with the dropped file only.
    const int first = std::stoi(kept.front().substr(8));
    // The front line had its first 8 characters, "T  line ", skipped to get its number; every
    // later line must count up by exactly one from it.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], "T  line " + std::to_string(first + static_cast<int>(i)));
    }
}

TEST_F(EventLogFiles, AStartedFileIsContinuedAndRotatedByItsSize) {
    fs::create_directories(File().parent_path());
    // A 91-byte file from an earlier run: adding the 12-byte "T  next run\n" would make 103 bytes,
    // past 100, so the old file has to move to .1 first.
    std::ofstream(File()) << std::string(90, 'x') << "\n";
    EventLogLimits limits;
    limits.rotation.maxBytes = 100;
    {
        EventLog log(Files(), Stamp, limits);
        log.Add("next run");
        ASSERT_TRUE(log.WaitUntilWritten(5s));
    }
    EXPECT_EQ(ReadText(File()), "T  next run\n");
    EXPECT_EQ(ReadText(File().string() + ".1"), std::string(90, 'x') + "\n");
}

// The files cannot be written (a file stands where the folder should be): the entries stay in
// memory with one line that says why, and once the folder can be made the file tells how many
// entries it misses.
TEST_F(EventLogFiles, AFailedWriteIsShownOnceAndNotedInTheFileOnceItWorksAgain) {
    const fs::path blocker = folder_.Path() / "state";
    // A plain file named "state" makes creating state/Dravik fail.
    std::ofstream(blocker) << "not a folder";
    EventLog log(Files(), Stamp);
    log.Add("first");
    ASSERT_TRUE(log.WaitUntilWritten(5s));
    log.Add("second");
    ASSERT_TRUE(log.WaitUntilWritten(5s));
    const std::vector<std::string> lines = AllLines(log);
    // The failure notice appears once, after the first entry; the second failed write adds no new
    // notice.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "T  first");
    EXPECT_EQ(lines[1], "T  The event log cannot be written: cannot make the folder " +
                            (blocker / "Dravik").string() + ": Not a directory");
    EXPECT_EQ(lines[2], "T  second");

    // With the blocker gone the folder can be created; the note in the file counts the two lost
    // entries but not the notice line, which is never written to the file.
    fs::remove(blocker);
    log.Add("third");
    ASSERT_TRUE(log.WaitUntilWritten(5s));
    EXPECT_EQ(ReadText(File()),
              "(2 entries are missing here: the log could not be written)\nT  third\n");
}

TEST_F(EventLogFiles, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
    fs::create_directories(File().parent_path());
    // Opening a FIFO for writing would block until a reader appears; the test passing within the
    // wait shows the log refused it instead.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    EventLog log(Files(), Stamp);
    log.Add("entry");
    ASSERT_TRUE(log.WaitUntilWritten(5s));
    const std::vector<std::string> lines = AllLines(log);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1], "T  The event log cannot be written: cannot write " + File().string() +
                            ": not a regular file");
}

// Files whose writes wait until the test lets them go: a disk that has stalled.
class StalledFiles final : public LogFiles {
  public:
    // Shared by the test thread and the log's writer thread under mutex: waiting counts entries
    // into Append, released lets every Append finish, and text collects what was written.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int waiting = 0;
        std::string text;
    };
    explicit StalledFiles(Shared& shared) : shared_(shared) {}

    std::string Name() const override { return "stalled.log"; }
    // Size 0 keeps rotation from ever starting.
    std::uint64_t Size() override { return 0; }
    // Signals that it has been entered, then blocks until the test sets released.
    void Append(std::string_view text) override {
        std::unique_lock lock(shared_.mutex);
        ++shared_.waiting;
        shared_.changed.notify_all();
        shared_.changed.wait(lock, [this] { return shared_.released; });
        shared_.text += text;
    }
    void Move(int, int) override {}

  private:
    Shared& shared_;
};

TEST(EventLogQueue, AFullQueueNeverWaitsAndTheFileNotesTheMissedLines) {
    StalledFiles::Shared shared;
    EventLogLimits limits;
    // Room for two lines behind the one the writer is stuck on.
    limits.queuedLines = 2;
    EventLog log(std::make_unique<StalledFiles>(shared), Stamp, limits);
    log.Add("1");
    {
        std::unique_lock lock(shared.mutex);
        // Waits until the writer is inside Append for "1", so the queue is empty when "2" to "5"
        // arrive: "2" and "3" get in, while "4" and "5" are dropped.
        ASSERT_TRUE(shared.changed.wait_for(lock, 5s, [&] { return shared.waiting == 1; }));
    }
    // The writer hangs in the first line; two wait behind it, the rest find the queue full.
    const auto start = std::chrono::steady_clock::now();
    for (const char* line : {"2", "3", "4", "5"}) {
        log.Add(line);
    }
    // Add must return at once even though the writer is blocked.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(AllLines(log).size(), 5U) << "the window still gets every line";
    {
        const std::lock_guard lock(shared.mutex);
        shared.released = true;
    }
    shared.changed.notify_all();
    // Once released, the writer finishes "1", "2" and "3"; the note counting the two dropped lines
    // is written only with the next line, "6".
    ASSERT_TRUE(log.WaitUntilWritten(5s));
    log.Add("6");
    ASSERT_TRUE(log.WaitUntilWritten(5s));
    const std::lock_guard lock(shared.mutex);
    EXPECT_EQ(shared.text,
              "T  1\nT  2\nT  3\n(2 entries are missing here: the log could not be written)\n"
              "T  6\n");
}

TEST(EventLogQueue, LinesFromManyThreadsAreEachKeptOnce) {
    // No files at all: lines are kept only in memory and FileName is empty.
    EventLog log(nullptr, Stamp);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 250; ++i) {
                // t*1000+i gives each thread its own values, so any repeat means a line was stored
                // twice.
                log.Add(std::to_string(t * 1000 + i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::string> lines = AllLines(log);
    std::sort(lines.begin(), lines.end());
    // After sorting, unique returning end() means no duplicates; together with the size check, no
    // line was lost.
    EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
    EXPECT_EQ(lines.size(), 1000U);
    // Index 1000 is just past the last line, so no newer lines exist.
    std::uint64_t next = 1000;
    EXPECT_TRUE(log.LinesSince(next).empty());
    EXPECT_TRUE(log.FileName().empty());
}

}  // namespace
}  // namespace rcterm
