# Cross build for x86-64 Windows with Debian's mingw-w64 (-posix thread model,
# which std::mutex and std::thread need). Tests run under Wine through
# scripts/wine-run.sh.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZAV_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
