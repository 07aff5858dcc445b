#pragma once
// Internal to the platform layer: the sandbox a decoder process enters once it has loaded what its
// kind of media needs and before it reads a byte of a file. Landlock leaves it no path to open or
// make and no TCP port to reach; a seccomp filter refuses it the calls that open files, start
// programs, reach sockets or other processes. Descriptors it was handed keep working.
#include <string>

namespace plat::detail {

// What of the sandbox this kernel gives.
struct sSandboxSupport {
  int landlockAbi = 0;  // 0: no Landlock
  bool seccomp = false;
};
sSandboxSupport sandboxSupport();

// What a kernel without Landlock or seccomp leaves out, said once in the game's log; empty when
// it has both.
std::string sandboxGaps(const sSandboxSupport& support);

// The parts of the sandbox a decoder enters (tests enter each alone).
struct sSandboxParts {
  bool landlock = true;
  bool seccomp = true;
};
// Enters what of `parts` the kernel has; returns what was entered. The calling thread must be the
// process's only one: threads started later inherit the sandbox.
sSandboxSupport enterSandbox(const sSandboxParts& parts = {});

// For tests: `varnhold_decoder --check-sandbox <none|landlock|seccomp|both> <file> <program> <port>`
// enters those parts, then tries to open the file, to start the program, to connect to the TCP
// port on 127.0.0.1 and to start a thread. The exit code is kSandboxCheckExit plus a bit for each
// that worked.
// `varnhold_decoder --check-sandbox <parts> --foreign-call` makes a call by the 32-bit x86
// convention instead and exits with kSandboxCheckExit if it is not ended for it.
constexpr int kSandboxCheckExit = 64;
constexpr int kOpenedTheFile = 1, kStartedTheProgram = 2, kReachedTheSocket = 4, kStartedAThread = 8;
int checkSandbox(int argc, char** argv);

}  // namespace plat::detail
