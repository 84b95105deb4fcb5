#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/user/instance.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own runtime folder.
class Instances : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zoetrix-instance-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(runtime_);
    }
    std::string runtime_;
};

TEST_F(Instances, ASecondCopyIsToldAboutTheFirstUntilBothEnd) {
    platform::ProgramInstance first = platform::StartProgramInstance();
    EXPECT_NE(first.instance, 0);
    EXPECT_EQ(first.previous, 0);
    // One folder per executable file, inside the user's own.
    EXPECT_EQ(fs::path(platform::InstanceFolder()).parent_path(), fs::path(runtime_ + "/zoetrix"));
    EXPECT_EQ(fs::status(runtime_ + "/zoetrix").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(platform::InstanceFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

    platform::ProgramInstance second = platform::StartProgramInstance();
    EXPECT_NE(second.previous, 0);
    EXPECT_NE(second.instance, first.instance);
    platform::EndProgramInstance(first);
    platform::ProgramInstance third = platform::StartProgramInstance();
    EXPECT_NE(third.previous, 0);  // the second still runs
    platform::EndProgramInstance(second);
    platform::EndProgramInstance(third);

    platform::ProgramInstance again = platform::StartProgramInstance();
    EXPECT_EQ(again.previous, 0);
    platform::EndProgramInstance(again);
}

TEST_F(Instances, AFolderOthersCanWriteIsNotUsed) {
    std::string folder = runtime_ + "/zoetrix";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    platform::ProgramInstance instance = platform::StartProgramInstance();
    EXPECT_EQ(instance.previous, 0);
    EXPECT_EQ(instance.lockFile, -1);
    EXPECT_EQ(platform::InstanceFolder(), "");
    EXPECT_FALSE(fs::exists(folder + "/instances.lock"));
}

TEST_F(Instances, WithoutARuntimeFolderAPrivateOneUnderTmpIsUsed) {
    unsetenv("XDG_RUNTIME_DIR");
    platform::ProgramInstance instance = platform::StartProgramInstance();
    EXPECT_EQ(fs::path(platform::InstanceFolder()).parent_path(), fs::path("/tmp/zoetrix-" + std::to_string(geteuid())));
    EXPECT_GE(instance.lockFile, 0);
    platform::EndProgramInstance(instance);
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    for (int c; pipe != nullptr && (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
    if (pipe != nullptr) pclose(pipe);
    return out;
}

TEST_F(Instances, ALaterCopyCreatesWindowsOfTheClassTheFirstRegistered) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t first = fork();
    if (first == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(INSTANCE_HELPER, INSTANCE_HELPER, "hold", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::string said;
    char c;
    while (said.find("ready\n") == std::string::npos && read(fromChild[0], &c, 1) == 1) said += c;
    EXPECT_EQ(said, "previous=0\nregistered=1\nready\n");

    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " create"), "previous=1\nwindow=1 creates=1\n");
    close(toChild[1]);  // lets the first copy end
    int status = 0;
    waitpid(first, &status, 0);
    close(fromChild[0]);
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " create"), "previous=0\nwindow=1 creates=1\n");
}

// A copy of another executable (another build, or the installed one) does not count: it
// could not use this one's classes, and would fail to make its window.
TEST_F(Instances, AnotherExecutableIsAnotherProgram) {
    platform::ProgramInstance mine = platform::StartProgramInstance();
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " create").substr(0, 11), "previous=0\n");
    platform::EndProgramInstance(mine);
}

}  // namespace
