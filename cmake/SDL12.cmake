# SDL 1.2 with SDL_ttf and SDL_image (melodyd's widget) as the target orvani_sdl12.
#
# Debian's libsdl1.2-dev is not multi-arch, so its arm64 form cannot sit beside
# the amd64 one (tools/install-cross-deps). A cross build without the arm64
# .pc files therefore takes the headers of the host's development packages,
# which are the same files for every architecture, and links the arm64
# runtime libraries by their file names; the programs then need the same
# shared objects (sonames) as when linked through the development packages.
if(TARGET orvani_sdl12)
  return()
endif()

pkg_check_modules(SDL12 QUIET IMPORTED_TARGET sdl SDL_ttf SDL_image)
add_library(orvani_sdl12 INTERFACE)
if(SDL12_FOUND)
  target_link_libraries(orvani_sdl12 INTERFACE PkgConfig::SDL12)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "SDL 1.2 with SDL_ttf and SDL_image not found (tools/install-deps installs "
                      "libsdl1.2-dev, libsdl-ttf2.0-dev and libsdl-image1.2-dev)")
endif()

find_path(SDL12_INCLUDE_DIR SDL.h PATHS /usr/include/SDL NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SDL12_INCLUDE_DIR OR NOT EXISTS ${SDL12_INCLUDE_DIR}/SDL_ttf.h OR NOT EXISTS ${SDL12_INCLUDE_DIR}/SDL_image.h)
  message(FATAL_ERROR "SDL 1.2 headers not found in /usr/include/SDL: the cross build uses the host's "
                      "libsdl1.2-dev, libsdl-ttf2.0-dev and libsdl-image1.2-dev (tools/install-deps)")
endif()
set(sdl12_libraries)
foreach(soname libSDL-1.2.so.0 libSDL_ttf-2.0.so.0 libSDL_image-1.2.so.0)
  string(MAKE_C_IDENTIFIER ${soname} soname_var)
  find_library(SDL12_${soname_var} NAMES ${soname}
               PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /lib/${CMAKE_LIBRARY_ARCHITECTURE}
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SDL12_${soname_var})
    message(FATAL_ERROR "${soname} for ${CMAKE_LIBRARY_ARCHITECTURE} not found (tools/install-cross-deps)")
  endif()
  list(APPEND sdl12_libraries ${SDL12_${soname_var}})
endforeach()
target_include_directories(orvani_sdl12 SYSTEM INTERFACE ${SDL12_INCLUDE_DIR})
target_compile_definitions(orvani_sdl12 INTERFACE _GNU_SOURCE=1 _REENTRANT)
target_link_libraries(orvani_sdl12 INTERFACE ${sdl12_libraries})
message(STATUS "SDL 1.2: host headers, ${CMAKE_LIBRARY_ARCHITECTURE} runtime libraries")
