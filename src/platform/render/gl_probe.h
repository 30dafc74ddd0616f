// Which GL the machine has, asked in a short-lived child process. Loading a
// GL that rasterises on the CPU (Mesa's llvmpipe, under Xvfb or without a
// GPU) maps some 50 MiB of libraries into the process that never leave it
// again, even after the GL is let go; asking from a child keeps them out when
// the answer is "draw in software instead".
#pragma once

#include <optional>
#include <string>

namespace engine {

// GL_RENDERER of the default display's GL; nullopt when it could not be
// asked (no GL, no display, no fork on this platform, or no answer in time).
std::optional<std::string> ProbeGlRendererApart();

// The GL_RENDERER names of GLs that draw on the CPU.
bool IsSoftwareGl(const std::string& glRenderer);

}  // namespace engine
