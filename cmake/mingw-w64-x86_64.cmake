# CMake toolchain for 64-bit Windows, cross-built with Debian's mingw-w64 (the POSIX-thread
# compilers: the win32-thread ones lack std::mutex and std::packaged_task). The libraries come
# from one prefix only, RINKADO_WINDOWS_PREFIX (a cache variable or the environment), as
# scripts/windows-deps.sh builds it: `-DRINKADO_WINDOWS_PREFIX="$(scripts/windows-deps.sh)"`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RINKADO_WINDOWS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RINKADO_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RINKADO_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RINKADO_WINDOWS_TRIPLE}-windres)

# The toolchain file is read again by every try_compile, which sees neither the cache nor this
# file's variables unless they are passed on; the environment is inherited as well.
if(NOT RINKADO_WINDOWS_PREFIX AND DEFINED ENV{RINKADO_WINDOWS_PREFIX})
  set(RINKADO_WINDOWS_PREFIX "$ENV{RINKADO_WINDOWS_PREFIX}")
endif()
if(NOT RINKADO_WINDOWS_PREFIX)
  message(FATAL_ERROR "RINKADO_WINDOWS_PREFIX is not set: build the Windows libraries with "
                      "scripts/windows-deps.sh and pass the folder it prints.")
endif()
if(NOT EXISTS "${RINKADO_WINDOWS_PREFIX}/lib/pkgconfig")
  message(FATAL_ERROR "RINKADO_WINDOWS_PREFIX (${RINKADO_WINDOWS_PREFIX}) holds no libraries: "
                      "use the folder scripts/windows-deps.sh prints.")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RINKADO_WINDOWS_PREFIX)

# Headers, libraries and CMake packages from the prefix only, never the build machine's; the
# programs run during the build (pkg-config, code generators) are the build machine's. The
# compilers still find mingw-w64's own system libraries (opengl32, winmm...) by name.
set(CMAKE_FIND_ROOT_PATH "${RINKADO_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files and none of the build machine's: PKG_CONFIG_LIBDIR
# replaces the default search path, where PKG_CONFIG_PATH would only add to it.
set(ENV{PKG_CONFIG_LIBDIR} "${RINKADO_WINDOWS_PREFIX}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
