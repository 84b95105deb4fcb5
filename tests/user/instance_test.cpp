/*
 * Starts program instances in the test process and in helper processes, and checks what a later
 * copy learns about an earlier one and about the window classes it registered. The fixture points
 * XDG_RUNTIME_DIR at a fresh folder, which the helpers inherit, so both sides meet in the same
 * place. FirstCopy keeps one helper running over a pair of pipes, while Output runs another to its
 * end and returns what it printed. The record tests rewrite the class record on disk, one field at
 * a time, and then look the class up again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/user/class_share.h"
#include "platform/user/instance.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own runtime folder.
class Instances : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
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
    // The mask leaves out the set-id and sticky bits, so exactly rwx for the owner and nothing for
    // group or others (0700) is required.
    EXPECT_EQ(fs::status(runtime_ + "/zoetrix").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(platform::InstanceFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

    platform::ProgramInstance second = platform::StartProgramInstance();
    EXPECT_NE(second.previous, 0);
    EXPECT_NE(second.instance, first.instance);
    // Ending the first while the second runs shows that `previous` depends on some copy still
    // running, not on the one that started first.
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
    // The mode given to mkdir is cut down by the umask, while chmod sets it exactly, so the folder
    // is really open to others whatever the umask.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    platform::ProgramInstance instance = platform::StartProgramInstance();
    EXPECT_EQ(instance.previous, 0);
    // Refusing the folder does not stop the start: the copy runs without a lock file and counts as
    // the first.
    EXPECT_EQ(instance.lockFile, -1);
    EXPECT_EQ(platform::InstanceFolder(), "");
    EXPECT_FALSE(fs::exists(folder + "/instances.lock"));
}

TEST_F(Instances, WithoutARuntimeFolderAPrivateOneUnderTmpIsUsed) {
    unsetenv("XDG_RUNTIME_DIR");
    platform::ProgramInstance instance = platform::StartProgramInstance();
    // This folder lies outside runtime_ and is not new for each test, so nothing is expected of
    // `previous` here.
    EXPECT_EQ(fs::path(platform::InstanceFolder()).parent_path(), fs::path("/tmp/zoetrix-" + std::to_string(geteuid())));
    EXPECT_GE(instance.lockFile, 0);
    platform::EndProgramInstance(instance);
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // c is an int so that EOF stays distinct from a 0xFF byte. Reading goes on until the command
    // closes its output, and pclose then waits for it, so that copy has ended when Output returns.
    // If popen fails the result is empty.
    for (int c; pipe != nullptr && (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
    if (pipe != nullptr) pclose(pipe);
    return out;
}

// The helper as a first copy that has registered its class, running until End.
class FirstCopy {
public:
    FirstCopy() {
        if (pipe(toChild_) != 0 || pipe(fromChild_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild_[0], 0);
            dup2(fromChild_[1], 1);
            // If the child kept this write end, its own stdin would never reach end of file and
            // End would wait forever.
            close(toChild_[1]);
            close(fromChild_[0]);
            execl(INSTANCE_HELPER, INSTANCE_HELPER, "hold", static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit leaves without running the exit handlers or
            // flushing the stdio buffers copied from the test process.
            _exit(127);
        }
        close(toChild_[0]);
        // With the parent's copy of the write end closed, read returns 0 if the child dies early,
        // so the loop below stops instead of blocking.
        close(fromChild_[1]);
        char c;
        while (said_.find("ready\n") == std::string::npos && read(fromChild_[0], &c, 1) == 1) said_ += c;
    }
    ~FirstCopy() { End(); }
    const std::string& said() const { return said_; }
    void End() {
        // Covers a copy that was never started as well as one already ended, so a test may call
        // End and the destructor may call it again.
        if (pid_ <= 0) return;
        close(toChild_[1]);  // lets the first copy end
        int status = 0;
        // Waiting here means the process is gone when End returns, so a helper started next cannot
        // still find it running.
        waitpid(pid_, &status, 0);
        close(fromChild_[0]);
        pid_ = -1;
    }

private:
    int toChild_[2] = {-1, -1}, fromChild_[2] = {-1, -1};
    pid_t pid_ = -1;
    std::string said_;
};

TEST_F(Instances, ALaterCopyCreatesWindowsOfTheClassTheFirstRegistered) {
    FirstCopy first;
    EXPECT_EQ(first.said(), "previous=0\nregistered=1\nready\n");

    // The helper counts WM_CREATE in its own process, so creates=1 shows that the later copy's own
    // SharedProc ran.
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " create"), "previous=1\nwindow=1 creates=1\n");
    first.End();
    // `create` never registers the class, so a window here means the record still serves after the
    // copy that wrote it has ended.
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " create"), "previous=0\nwindow=1 creates=1\n");
}

// A copy of another executable (another build, or the installed one) does not count: it
// could not use this one's classes, and would fail to make its window.
TEST_F(Instances, AnotherExecutableIsAnotherProgram) {
    platform::ProgramInstance mine = platform::StartProgramInstance();
    // The first 11 characters are exactly "previous=0\n"; what follows about the window is not
    // compared.
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " create").substr(0, 11), "previous=0\n");
    platform::EndProgramInstance(mine);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, before the mode is set to
    // exactly 0600.
    std::ofstream(path, std::ios::trunc) << text;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Field k (0-based, blank-separated) of a record line replaced by `value`.
std::string WithField(const std::string& line, int k, const std::string& value) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    // k must be below the number of fields. WithField("a b c", 1, "x") gives "a x c", without a
    // line end.
    fields[static_cast<std::size_t>(k)] = value;
    std::string out;
    for (const auto& f : fields) out += (out.empty() ? "" : " ") + f;
    return out;
}

LRESULT ExportedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}
LRESULT UnlistedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

ATOM Register(const char* name, WNDPROC proc) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    return RegisterClass(&wc);
}

// The record names the procedure, and a later copy takes the procedure of that name from its
// own exports. A record that is not this executable's, names what the program does not
// export, or lies in a file others could have written is refused.
TEST_F(Instances, ASharedClassNamesItsProcedureAndOnlyATrustedRecordIsTaken) {
    platform::SetProgramExports({{"ExportedProc", ExportedProc}});
    platform::ProgramInstance mine = platform::StartProgramInstance();
    std::string records = platform::InstanceFolder() + "/classes";
    ASSERT_NE(Register("Unlisted", UnlistedProc), 0);
    EXPECT_FALSE(fs::exists(records));  // a procedure without a name is not shared
    ASSERT_NE(Register("Model", ExportedProc), 0);
    std::string model = ReadText(records);
    ASSERT_EQ(model.back(), '\n');
    // The line end is taken off here and put back when each case is written.
    model.pop_back();
    std::istringstream fields(model);
    std::string identity, style, proc;
    fields >> identity >> style >> proc;
    EXPECT_EQ(proc, "ExportedProc");

    // Field 7 holds the class name, so this is the valid record under another name; the cases then
    // spoil field 0 (identity), field 2 (procedure) or the length.
    auto line = [&](const std::string& name) { return WithField(model, 7, name); };
    struct Case {
        const char* name;
        std::string record;
        bool taken;
    } cases[] = {
        {"Good", line("Good"), true},
        {"Unexported", WithField(line("Unexported"), 2, "UnlistedProc"), false},
        {"Address", WithField(line("Address"), 2, std::to_string(reinterpret_cast<std::uintptr_t>(&UnlistedProc))), false},
        {"Foreign", WithField(line("Foreign"), 0, "1:2:3:4.5"), false},
        {"Cut", line("Cut").substr(0, 30), false},
    };
    for (const Case& c : cases) {
        // Each write replaces the whole file, and none of these names was registered in this
        // process, so a class can be found only through this one record.
        WriteText(records, c.record + "\n");
        WNDCLASS found{};
        EXPECT_EQ(GetClassInfo(mine.instance, c.name, &found) != 0, c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(found.lpfnWndProc, &ExportedProc);
            EXPECT_STREQ(found.lpszClassName, "Good");
        }
    }
    WriteText(records, line("OpenToOthers") + "\n");
    // The record is well formed and its mode goes from 0600 to 0620, so group write is the only
    // reason left to refuse it.
    fs::permissions(records, fs::perms::group_write, fs::perm_options::add);
    WNDCLASS found{};
    EXPECT_FALSE(GetClassInfo(mine.instance, "OpenToOthers", &found));
    platform::EndProgramInstance(mine);
    // The export list belongs to the process, so it is emptied for the tests that run after this
    // one.
    platform::SetProgramExports({});
}

// A copy that finds the first copy's record tampered with starts on a class of its own.
TEST_F(Instances, ALaterCopyRefusingTheRecordRegistersItsOwnClass) {
    FirstCopy first;
    ASSERT_EQ(first.said(), "previous=0\nregistered=1\nready\n");
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " start"), "previous=1\nown=0 window=1 creates=1\n");

    std::string records;
    // InstanceFolder would name the folder of the test executable, not the helper's, so the
    // helper's record is searched for.
    for (const auto& entry : fs::recursive_directory_iterator(runtime_ + "/zoetrix"))
        if (entry.path().filename() == "classes") records = entry.path();
    ASSERT_FALSE(records.empty());
    std::string text = ReadText(records);
    std::size_t at = text.find(" SharedProc ");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of " SharedProc " with both blanks, so exactly the procedure field changes,
    // to a number that is no exported name.
    WriteText(records, text.replace(at, 12, " 4198400 "));
    EXPECT_EQ(Output(std::string(INSTANCE_HELPER) + " start"), "previous=1\nown=1 window=1 creates=1\n");
    EXPECT_NE(ReadText(records).find(" SharedProc "), std::string::npos);  // its own record replaced it
}

}  // namespace
