# 64-bit Windows. Only the end-to-end tests use this build, on machines whose
# kernel cannot run 32-bit Linux programs and so cannot run 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
