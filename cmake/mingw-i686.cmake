# Cross build for i686 Windows with Debian's mingw-w64 (-posix thread model,
# which std::mutex and std::thread need). Tests run under Wine through
# scripts/wine-run.sh.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZAV_MINGW_TRIPLE i686-w64-mingw32)
# Doubles computed in SSE2 registers, rounded to 64 bits at every step as on
# x86-64: with the x87 unit's 80-bit intermediates a key converted once and
# the same key converted again could compare unequal. Every CPU that runs a
# supported Windows has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
