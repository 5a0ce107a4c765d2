# Compiler flags shared by every target of every build.
#
# Exact numerics: no fast-math, no contraction of a*b+c into fused multiply-add (it would
# change results between builds), and real single-precision SSE arithmetic on 32-bit x86.

set(VORLANE_WARNINGS -Wall -Wextra -Wshadow=local -Wno-unused-parameter)
add_compile_options(-ffp-contract=off -fno-fast-math ${VORLANE_WARNINGS})

if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86|x86$")
  add_compile_options(-msse2 -mfpmath=sse)
  set(VORLANE_X86_32 ON)
endif()

if(WIN32)
  set(VORLANE_WINDOWS ON)
  # Deliverables and test programs import only Windows system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 UNICODE _UNICODE)
endif()

# Header-only stb from Debian's libstb-dev. Only this folder: adding /usr/include to a
# mingw build would pull in Linux headers.
set(VORLANE_STB_INCLUDE /usr/include/stb)
