# Installs a build into an empty folder and runs every installed program with --version.
#
#   cmake -DBUILD=<build folder> -DPREFIX=<empty or missing folder> -DGUI=ON|OFF
#         -DVERSION=<project version>
#         [-DWINDOWS=ON -DEMULATOR=<program that runs Windows programs>] -P InstallCheck.cmake
#
# GUI says whether BUILD was configured with the dialog (TARNQUIL_GUI). Without it only the two
# command-line programs may be there (a build without the dialog must still install them); with
# it the dialog program, its help book, its desktop entry and its icon too (on Windows: the
# programs as .exe, the help book and the toolkit's Japanese catalogue); the licence notices of
# the libraries built in always. The dialog program answers --version before its toolkit
# starts, so it runs here without a display.

foreach(required BUILD PREFIX GUI VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "InstallCheck: -D${required}=... is required")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${errors}")
endif()

set(suffix "")
if(WINDOWS)
  set(suffix .exe)
endif()
set(programs tarnquil-convert tarnquil-genmesh)
set(expected bin/tarnquil-convert${suffix} bin/tarnquil-genmesh${suffix})
# The licence notices of every library built in, whatever is installed.
set(notices README.txt expat.txt libzip.txt zlib.txt libtiff.txt stb.txt meshoptimizer.txt
            wxWidgets.txt)
if(WINDOWS)
  list(APPEND notices mingw-w64.txt)
  list(TRANSFORM notices PREPEND bin/licenses/)
else()
  list(TRANSFORM notices PREPEND share/doc/tarnquil/licenses/)
endif()
list(APPEND expected ${notices})
if(GUI)
  list(APPEND programs tarnquil)
  list(APPEND expected bin/tarnquil${suffix} bin/tarnquil.htb)
  if(WINDOWS)
    list(APPEND expected bin/ja/wxstd.mo)
  else()
    list(APPEND expected share/applications/tarnquil.desktop
         share/icons/hicolor/64x64/apps/tarnquil.png)
  endif()
endif()

# Exactly the expected files, nothing missing and nothing else.
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected:  ${expected}")
endif()

foreach(program IN LISTS programs)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          ${EMULATOR} "${PREFIX}/bin/${program}${suffix}" --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version: status ${status}, printed '${out}' '${err}'")
  endif()
endforeach()
message(STATUS "installed and ran: ${programs}")
