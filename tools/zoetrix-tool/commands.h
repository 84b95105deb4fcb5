// The subcommands of zoetrix-tool. Each takes the arguments after its name, prints `key: value`
// lines on stdout, and returns the exit code (errors: one line on stderr, non-zero).
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunExport(const Args& args);
int RunBench(const Args& args);
int RunPlay(const Args& args);
int RunThumbnail(const Args& args);

// Shared by the commands: "zoetrix-tool: <message>" on stderr, returns 1.
int Fail(const std::string& message);

// export --format wav: the file's own sound as one WAV file; refused when it has none.
int ExportWav(const std::string& file, const std::string& out);
