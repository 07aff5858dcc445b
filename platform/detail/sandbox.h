#pragma once
// Internal to the platform layer: the sandbox a decoder process enters once it has loaded what its
// kind of media needs and before it reads a byte of a file. Landlock leaves it no path to open or
// make, no TCP port to reach and, where the kernel scopes them, no signal or abstract socket past
// itself; a seccomp filter lets it make only the calls decoding needs (an allow-list: see
// docs/outside-input.md). Descriptors it was handed keep working.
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
// Enters every part of `parts` the kernel offers. False, naming what failed, when one of them
// does not enter or the process holds another thread: the decoder then must not run.
bool enterSandbox(const sSandboxParts& parts, std::string* failed = nullptr);

// The decoder's start as a stranger to the game, before its limits and its sandbox: no
// descriptor but the standard three (none of them a terminal) and its own two, a session of its
// own, every signal at its default and unblocked, and a SIGKILL when the thread that started it
// ends. False, naming what failed: the decoder then must not run.
bool becomeAStranger(int highestOwnDescriptor, std::string* failed);
// Memory (its data), address space and processor time whose hard limits equal their soft ones,
// so that none can be lifted; no core file, no raised priority, few descriptors.
bool setLastingLimits(unsigned long long memory, unsigned long long addressSpace,
                      unsigned long long processorSeconds, std::string* failed);

// The code a decoder ends with when a part of its start or its sandbox fails.
constexpr int kSandboxFailedExit = 87;

// For tests: `varnhold_decoder --check-sandbox <none|landlock|seccomp|both> <try> [argument]`
// starts as a decoder does (a stranger with its limits and, as descriptor 4, the life line it
// was given), enters those parts, then tries what a decoder taken over by a file would try (see
// kSandboxTries in platform/decoder/sandbox.cpp). It exits with kSandboxCheckExit when the try was
// refused, kSandboxCheckExit + 1 when it worked, kSandboxFailedExit when the start or the sandbox
// failed; a try the sandbox ends kills it.
constexpr int kSandboxCheckExit = 64;
int checkSandbox(int argc, char** argv);

}  // namespace plat::detail
