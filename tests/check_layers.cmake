# The layers of src/: which folder's code may include which, and which folder alone may include
# the libraries behind the platform interfaces. Run as a test:
#   cmake -DSRC=path/to/src -P tests/check_layers.cmake
# A folder that is not in the table below fails the check until it is given its place.
cmake_minimum_required(VERSION 3.25)

# Each folder and the folders below it that it may include (its own is always allowed).
set(allowed_platform "")
set(allowed_persist platform audio online)
set(allowed_audio platform persist online)
set(allowed_online platform persist audio)
set(allowed_game platform persist audio online)
set(allowed_menus platform persist audio online game screens)
set(allowed_screens platform persist audio online game menus)
set(allowed_app platform persist audio online game menus screens)
set(folders platform persist audio online game menus screens app)
# The form that owns all state and the scene switch, through which every folder above the
# platform reaches the game; and the program's version (a header made at configure time).
set(hub_headers "app/main_form.h" "app/scenes.h" "app/version.h")
# Libraries only the platform layer talks to.
set(platform_only_regex
    "^(SDL[A-Za-z0-9_]*\\.h|SDL2/.*|xmp\\.h|curl/.*|zip\\.h|zipconf\\.h|fontconfig/.*|librsvg/.*|cairo.*\\.h)$")

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=path/to/src -P check_layers.cmake")
endif()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.hpp ${SRC}/*.cpp ${SRC}/*.cc)
if(NOT sources)
  message(FATAL_ERROR "no sources under ${SRC}")
endif()
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" folder ${source})
  if(NOT folder IN_LIST folders)
    string(APPEND faults "\n  ${source}: the folder ${folder} has no place in the layers")
    continue()
  endif()
  file(STRINGS ${SRC}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      string(REGEX MATCH "^[^/]+" target ${header})
      if(target STREQUAL header OR target STREQUAL folder OR target IN_LIST allowed_${folder})
        continue()
      endif()
      if(NOT folder STREQUAL "platform" AND header IN_LIST hub_headers)
        continue()
      endif()
      string(APPEND faults "\n  ${source}: ${folder}/ may not include \"${header}\"")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(NOT folder STREQUAL "platform" AND header MATCHES "${platform_only_regex}")
        string(APPEND faults "\n  ${source}: only src/platform may include <${header}>")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "include layers broken (see docs/architecture.md):${faults}")
endif()
list(LENGTH sources checked)
message(STATUS "include layers kept by ${checked} files")
