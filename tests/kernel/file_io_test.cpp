/*
 * Checks the 16-bit style file calls against real files: positions and counts while reading, the
 * refusal of closed handles, and paths that must not open. The refusal tests also look at what a
 * failed open leaves behind or whether it returns in time.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/kernel/kernel_testing.h"
#include "platform/win16.h"
#include "tests/support/flic_builder.h"

namespace {

TEST(FileIo, ReadSeekAndClose) {
    test::Bytes bytes(100000);
    // A period of 251 does not divide 65536, so a read that wrapped at 64 KB would show: byte
    // 65536 is 25, not 0.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i % 251);
    std::string path = test::WriteTemp("data.bin", bytes);

    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    BYTE small[10];
    EXPECT_EQ(_lread(f, small, 10), 10);
    EXPECT_EQ(small[9], 9);
    // Moving by 0 from the current place just reports the position.
    EXPECT_EQ(_llseek(f, 0, 1), 10);
    EXPECT_EQ(_llseek(f, 5, 1), 15);
    EXPECT_EQ(_llseek(f, 0, 2), 100000);
    EXPECT_EQ(_llseek(f, -1, 0), -1);  // refused, position kept
    EXPECT_EQ(_llseek(f, 0, 1), 100000);

    std::vector<BYTE> big(bytes.size());
    _llseek(f, 0, 0);
    EXPECT_EQ(_hread(f, big.data(), 100000), 100000);  // one read past 64 KB
    EXPECT_EQ(big, bytes);
    EXPECT_EQ(_lread(f, small, 10), 0);  // end of file
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(_lread(f, small, 1), static_cast<UINT>(-1));
}

TEST(FileIo, UnopenablePathsAreRefused) {
    // The count shows whether a refused path, such as the folder, leaves a file open.
    int before = kernel_testing::OpenFiles();
    EXPECT_EQ(_lopen("/nonexistent/zoetrix.flc", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(std::filesystem::temp_directory_path().c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
    EXPECT_EQ(kernel_testing::OpenFiles(), before);
}

// A FIFO with no writer blocks a plain open for good; it must be refused at once instead.
TEST(FileIo, AFifoIsRefusedWithoutWaitingForAWriter) {
    std::filesystem::path fifo = std::filesystem::temp_directory_path() /
                                 ("zoetrix-fifo-" + std::to_string(::getpid()) + ".flc");
    // A leftover of the same name would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened on another thread, so that a blocked open can be timed instead of hanging the test.
    auto opened = std::async(std::launch::async, [&] { return _lopen(fifo.c_str(), OF_READ); });
    bool returned = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
        // Give the blocked open its writer so that the test can end.
        int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(returned) << "the open waited for a writer";
    EXPECT_EQ(opened.get(), HFILE_ERROR);
    std::filesystem::remove(fifo);
}

}  // namespace
