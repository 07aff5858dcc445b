// What of the decoder's sandbox this kernel gives: asked by the decoder before it enters it, and
// by the game, which says once in its log what is left out.
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/detail/sandbox.h"
#include "platform/video.h"

namespace plat::detail {

sSandboxSupport sandboxSupport() {
  sSandboxSupport s;
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  s.landlockAbi = abi > 0 ? static_cast<int>(abi) : 0;
  // A filter's refusal with an error number is what the decoder's filter returns.
  uint32_t action = SECCOMP_RET_ERRNO;
  s.seccomp = syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0;
  return s;
}

std::string sandboxGaps(const sSandboxSupport& support) {
  if (support.landlockAbi == 0 && !support.seccomp)
    return "Media decoders run without a sandbox: the kernel offers neither Landlock nor seccomp";
  if (support.landlockAbi == 0) return "Media decoders run without Landlock: the kernel does not offer it";
  if (!support.seccomp) return "Media decoders run without seccomp: the kernel does not offer it";
  return "";
}

}  // namespace plat::detail

std::string plat::decoderSandboxGaps() { return detail::sandboxGaps(detail::sandboxSupport()); }
